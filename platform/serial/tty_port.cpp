/*
 * Drives a tty through a non-blocking descriptor, with the time limits kept here rather than in
 * the driver. Transfers try the system call first and take their bounds from timeouts_, which are
 * zero until configure has succeeded, so configure belongs before the first transfer. Deadlines
 * use the steady clock, so a change of the system time does not move them.
 */
#include "platform/serial/tty_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {

namespace {

using steady = std::chrono::steady_clock;

// Takes the error as a value because printing may itself change errno.
void log_failure(const char* operation, int err)
{
    std::fprintf(stderr, "serial: %s failed: %s\n", operation, std::strerror(err));
}

// Never negative, since poll takes a negative timeout as "wait for ever".
int remaining_ms(steady::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// Waits for the events on fd for at most ms; true when they came. EINTR resumes with the time
// left.
bool wait_for(int fd, short events, int ms)
{
    // Fixed once, so repeated signals cannot stretch the wait.
    const steady::time_point deadline = steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ret = ::poll(&entry, 1, remaining_ms(deadline));
        // poll also returns here for a hang-up or an error on the line; the caller's next system
        // call then brings it out.
        if (ret > 0)
            return true;
        if (ret == 0)
            return false;
        if (errno != EINTR) {
            log_failure("poll", errno);
            return false;
        }
    }
}

} // namespace

std::unique_ptr<tty_port> tty_port::open(const std::filesystem::path& device)
{
    // Non-blocking: a modem-controlled line would otherwise wait for carrier in open.
    fd::unique_fd handle(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!handle.valid()) {
        log_failure(device.c_str(), errno);
        return nullptr;
    }
    // The port is not shared: a second open of the device is refused while this one lasts.
    if (::ioctl(handle.get(), TIOCEXCL) != 0)
        log_failure("TIOCEXCL", errno);
    return std::make_unique<tty_port>(std::move(handle));
}

bool tty_port::configure(const port_timeouts& timeouts)
{
    termios tio{};
    // Starts from the device's present settings, so whatever is not changed below stays as it was.
    if (::tcgetattr(fd_.get(), &tio) != 0) {
        log_failure("tcgetattr", errno);
        return false;
    }
    ::cfmakeraw(&tio);
    // CSIZE is a multi-bit field and must be cleared before CS8 is set. CSTOPB and CRTSCTS are
    // cleared by hand because cfmakeraw leaves them alone.
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines, so a missing carrier does not matter; CREAD switches
    // the receiver on.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // The speed calls only fill in the structure; nothing reaches the device before tcsetattr,
    // which applies it at once without waiting for queued output.
    if (::cfsetispeed(&tio, B9600) != 0 || ::cfsetospeed(&tio, B9600) != 0 ||
        ::tcsetattr(fd_.get(), TCSANOW, &tio) != 0) {
        log_failure("tcsetattr", errno);
        return false;
    }
    // Stored only once the device has taken the settings; a failed call keeps the earlier bounds.
    timeouts_ = timeouts;
    return true;
}

bool tty_port::set_rts(bool on)
{
    int bits = TIOCM_RTS;
    // These requests set or clear just the bits in the mask, so DTR and the other modem lines keep
    // their state.
    return ::ioctl(fd_.get(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

int tty_port::write(const void* data, std::size_t n)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // One deadline for the whole write, however many pieces it takes: with a constant of 50 and a
    // multiplier of 10, four bytes get 90 ms.
    const steady::time_point deadline =
        steady::now() + std::chrono::milliseconds(timeouts_.write_bound(n));
    std::size_t done = 0;
    while (done < n) {
        const ssize_t ret = ::write(fd_.get(), bytes + done, n - done);
        if (ret > 0) {
            done += static_cast<std::size_t>(ret);
            continue;
        }
        // A full output queue (EAGAIN) and a signal are not failures; both go on to the wait
        // below.
        if (ret < 0 && errno != EAGAIN && errno != EINTR) {
            const int err = errno;
            log_failure("write", err);
            // Bytes already handed over take precedence over the error, so the caller can tell how
            // much was sent.
            return done > 0 ? static_cast<int>(done) : -err;
        }
        // Out of time: the caller gets a short count, 0 if nothing was taken.
        if (!wait_for(fd_.get(), POLLOUT, remaining_ms(deadline)))
            break;
    }
    return static_cast<int>(done);
}

bool tty_port::wait_transmit_empty()
{
    // Linux gives no waitable drain event with a time limit (tcdrain may never return while the
    // line is held), so the output queue is looked at every millisecond within the bound.
    int queued = 0;
    if (::ioctl(fd_.get(), TIOCOUTQ, &queued) != 0)
        return false;
    // The bound comes from the bytes queued at the start and is not renewed as the queue shrinks.
    const steady::time_point deadline =
        steady::now() +
        std::chrono::milliseconds(timeouts_.write_bound(static_cast<std::size_t>(queued)));
    while (queued > 0) {
        // False covers both running out of time and a failed queue query.
        if (steady::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (::ioctl(fd_.get(), TIOCOUTQ, &queued) != 0)
            return false;
    }
    return true;
}

int tty_port::bytes_waiting()
{
    int waiting = 0;
    // Only counts the bytes; they stay queued for read.
    if (::ioctl(fd_.get(), FIONREAD, &waiting) != 0)
        return -errno;
    return waiting;
}

int tty_port::read(void* data, std::size_t n)
{
    auto* bytes = static_cast<unsigned char*>(data);
    const steady::time_point deadline =
        steady::now() + std::chrono::milliseconds(timeouts_.read_bound(n));
    std::size_t done = 0;
    while (done < n) {
        const ssize_t ret = ::read(fd_.get(), bytes + done, n - done);
        if (ret > 0) {
            done += static_cast<std::size_t>(ret);
            continue;
        }
        if (ret == 0)
            break;
        if (errno != EAGAIN && errno != EINTR) {
            const int err = errno;
            // As in write, bytes already received are returned in place of the error.
            return done > 0 ? static_cast<int>(done) : -err;
        }
        // Once bytes have come, a quiet interval ends the read early.
        int wait = remaining_ms(deadline);
        if (done > 0)
            wait = std::min<int>(wait, static_cast<int>(timeouts_.read_interval));
        if (!wait_for(fd_.get(), POLLIN, wait))
            break;
    }
    return static_cast<int>(done);
}

} // namespace serial
