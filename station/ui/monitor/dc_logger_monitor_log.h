// A data-log logger as the monitor sees it: its latest record in the monitor's terms, and
// its offset entry. Borrows the logger. User-interface thread.
#pragma once

#include "station/ui/monitor/monitor_log_i.h"

class dc_logger;

class dc_logger_monitor_log : public monitor_log_i
{
  public:
    explicit dc_logger_monitor_log(dc_logger& logger) : logger_(logger) {}

    monitor_record latest_record() override;
    void edit_offset() override;

  private:
    dc_logger& logger_;
};
