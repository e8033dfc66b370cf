#include "station/ui/monitor/dc_logger_monitor_log.h"

#include "station/acquisition/datalog/dc_logger.h"
#include "station/acquisition/datalog/dc_record.h"

monitor_record dc_logger_monitor_log::latest_record()
{
    // Read afresh at every call: the monitor's live refresh must see each new record.
    const dc_record record = logger_.latest_record();
    monitor_record shown;
    shown.type = record.type;
    shown.a = record.a;
    shown.b = record.b;
    shown.position = record.position;
    shown.offset = record.offset;
    shown.field_40 = record.reserved;
    shown.corrected = record.corrected;
    return shown;
}

void dc_logger_monitor_log::edit_offset()
{
    logger_.edit_offset();
}
