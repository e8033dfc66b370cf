#include "station/ui/monitor/window_data_log_dialogs.h"

#include "platform/ui/dialog_result.h"
#include "station/ui/monitor/dc_logger_monitor_log.h"
#include "station/ui/monitor/monitor_dlg.h"
#include "station/ui/monitor/offset_dlg.h"

void window_data_log_dialogs::show_monitor(dc_logger& logger)
{
    dc_logger_monitor_log log(logger);
    monitor_dlg dialog(owner_);
    dialog.set_logger(&log);
    monitor_ = &dialog;
    dialog.run_modal();
}

bool window_data_log_dialogs::edit_offset(std::int32_t current, offset_entry& entry)
{
    offset_dlg dialog(entry_parent());
    dialog.set_current(current);
    if (dialog.run_modal() != IDOK)
        return false;
    entry.feet = dialog.feet();
    entry.inches = dialog.inches();
    entry.sixteenths = dialog.sixteenths();
    entry.minus = dialog.sign() == 1;
    return true;
}

QWidget* window_data_log_dialogs::entry_parent() const
{
    // Over the owner alone, the entry would leave the monitor it was opened from usable, and
    // its offset button could open a second entry.
    if (monitor_)
        return monitor_;
    return owner_;
}
