// SIGINT and SIGTERM as a request to close the main window: the handler only writes a byte to
// a pipe; the GUI thread reads it and runs the close, so the system stops as the close button
// stops it. One instance, made on the GUI thread after the QApplication.
#pragma once

#include <functional>

#include "platform/fd/unique_fd.h"

class QSocketNotifier;

class shutdown_signals
{
  public:
    shutdown_signals();
    // Restores the default actions.
    ~shutdown_signals();
    shutdown_signals(const shutdown_signals&) = delete;
    shutdown_signals& operator=(const shutdown_signals&) = delete;

    // GUI thread. What a signal does; a signal that came while none was set runs it at once
    // (from the event loop). An empty function forgets it.
    void set_handler(std::function<void()> handler);
    bool requested() const { return requested_; }

  private:
    void on_readable();

    fd::unique_fd read_end_;
    fd::unique_fd write_end_;
    QSocketNotifier* notifier_ = nullptr; // owned
    std::function<void()> handler_;
    bool requested_ = false;
};
