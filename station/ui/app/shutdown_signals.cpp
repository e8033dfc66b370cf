/*
 * Turns SIGINT and SIGTERM into event loop work: on_signal writes to the pipe, the notifier wakes
 * on_readable, and that runs handler_ or leaves requested_ set for a later set_handler.
 */
#include "station/ui/app/shutdown_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

namespace {

std::atomic<int> signal_pipe{-1};

extern "C" void on_signal(int)
{
    // write can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const int fd = signal_pipe.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

shutdown_signals::shutdown_signals()
{
    int fds[2];
    // With O_NONBLOCK a full pipe cannot stall the signal handler, and the read loop in
    // on_readable ends once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    read_end_.reset(fds[0]);
    write_end_.reset(fds[1]);
    signal_pipe = write_end_.get();
    notifier_ = new QSocketNotifier(read_end_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { on_readable(); });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

shutdown_signals::~shutdown_signals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    signal_pipe = -1;
    delete notifier_;
}

void shutdown_signals::set_handler(std::function<void()> handler)
{
    handler_ = std::move(handler);
    if (requested_ && handler_)
        QTimer::singleShot(0, [this] {
            // Checked again because the handler may be cleared before the event loop gets here.
            if (handler_)
                handler_();
        });
}

void shutdown_signals::on_readable()
{
    char bytes[64];
    while (::read(read_end_.get(), bytes, sizeof bytes) > 0) {
    }
    requested_ = true;
    if (handler_)
        handler_();
}
