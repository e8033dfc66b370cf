// The data log's operator dialogs on the station's windows: the monitor over a logger and the
// offset entry, both modal. Install one for the program's life. User-interface thread.
#pragma once

#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "station/acquisition/datalog/data_log_dialogs.h"

class window_data_log_dialogs : public data_log_dialogs
{
  public:
    // The owner is the window the dialogs are modal over; borrowed, null for none.
    explicit window_data_log_dialogs(QWidget* owner = nullptr) : owner_(owner) {}

    void show_monitor(dc_logger& logger) override;
    bool edit_offset(std::int32_t current, offset_entry& entry) override;

  private:
    // The monitor while it runs, else the owner.
    QWidget* entry_parent() const;

    QPointer<QWidget> owner_;
    // Clears itself when the monitor closes.
    QPointer<QWidget> monitor_;
};
