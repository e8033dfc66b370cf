/*
 * Moves the simulated board and the cameras together from one thread, in steps of one frame height
 * at a steady rate. The speed given to start becomes a frame period; travel then waits out each
 * period and advances encoder, frame pulse and cameras in turn. stop_, guarded by lock_, is the
 * one signal between the callers and that thread, and stop joins the thread before it returns.
 */
#include "platform/imaging/sim_vehicle.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>

#include "platform/board/simulated_board.h"
#include "platform/imaging/library.h"
#include "platform/imaging/sim_control.h"

namespace imaging {

namespace {

constexpr double inches_per_km = 39370.0787;

} // namespace

double sim_vehicle::speed_from_environment()
{
    const char* text = std::getenv("KELVANE_VEHICLE_KMH");
    if (text == nullptr || *text == '\0') {
        return 0.0;
    }
    char* end = nullptr;
    const double kmh = std::strtod(text, &end);
    // Refuses text without a number, text after the number, and "nan", which both range
    // comparisons alone would let through.
    if (end == text || *end != '\0' || !std::isfinite(kmh) || kmh < 0.0 || kmh > max_km_per_hour) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true)) {
            std::fprintf(stderr,
                         "imaging: KELVANE_VEHICLE_KMH=%s is not a speed from 0 to %.0f km/h; "
                         "the vehicle stands still\n",
                         text, max_km_per_hour);
        }
        return 0.0;
    }
    return kmh;
}

sim_vehicle::sim_vehicle(library& cameras) : cameras_(cameras) {}

sim_vehicle::~sim_vehicle()
{
    stop();
}

void sim_vehicle::start(double km_per_hour, double lines_per_inch)
{
    // The old thread must be joined first: assigning to a std::thread that is still joinable ends
    // the program.
    stop();
    // For example, 80 km/h at 96 lines per inch is about 83990 lines per second, or 656 frames of
    // 128 lines.
    const double lines_per_second = km_per_hour * inches_per_km / 3600.0 * lines_per_inch;
    // Written as a negation so that NaN also leaves the vehicle standing.
    if (!(lines_per_second > 0.0)) {
        return;
    }
    {
        std::lock_guard guard(lock_);
        stop_ = false;
    }
    thread_ =
        std::thread([this, lines_per_second] { travel(lines_per_second / sim::frame_height); });
}

void sim_vehicle::stop()
{
    {
        std::lock_guard guard(lock_);
        stop_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

void sim_vehicle::travel(double frames_per_second)
{
    pthread_setname_np(pthread_self(), "imaging-vehicle");
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(
        std::chrono::duration<double>(1.0 / frames_per_second));
    auto next = clock::now();
    std::unique_lock guard(lock_);
    for (;;) {
        // Counting from the previous deadline, not from now, keeps late wake-ups from adding up.
        next += period;
        if (changed_.wait_until(guard, next, [this] { return stop_; })) {
            return;
        }
        // The lock is released during the step so that stop can set its flag meanwhile; its join
        // then waits for the whole step.
        guard.unlock();
        simulated_board::instance().move_encoder(static_cast<std::int32_t>(sim::frame_height));
        simulated_board::instance().add_frame_pulses(1);
        cameras_.grant_grabbing(1);
        guard.lock();
    }
}

} // namespace imaging
