// The monitor of the trigger board and the data log: the positioning setting, the ten counter
// readings, frames and encoder distances in inches, and the latest data-log record, refreshed
// every 421 ms while its live box is ticked. Its offset button opens the data log's offset
// entry. GUI thread only.
#pragma once

#include <cstdint>

#include "station/ui/look/CancelApplyDialogBase.h"

class color_button;
class monitor_log_i;

class monitor_dlg : public CancelApplyDialogBase
{
  public:
    static constexpr int template_id = 135;
    static constexpr std::uint64_t initial_timer_id = 291;
    static constexpr unsigned refresh_ms = 421;

    explicit monitor_dlg(QWidget* parent = nullptr);

    // The data log whose record is shown and whose offset the offset button edits; borrowed,
    // set right after construction.
    void set_logger(monitor_log_i* logger) { logger_ = logger; }
    std::uint64_t timer_id() const { return timer_id_; }

    // Reads the board and the record afresh and shows them.
    void refresh();

  protected:
    void build_controls() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;
    void on_timer(std::uint64_t id) override;

  private:
    void live_clicked();

    std::uint64_t timer_id_ = initial_timer_id;
    monitor_log_i* logger_ = nullptr; // not owned
    color_button* live_button_;       // control 1071, child of the dialog
};
