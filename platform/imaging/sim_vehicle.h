// The simulated vehicle: travels at a set speed and, every 128 encoder positions, moves the
// simulated board's encoder and has each grabbing simulated camera take one frame, so that
// frames and encoder counts stay in step. Its own thread; start and stop from any thread.
// A running station has it travel at the speed of KELVANE_VEHICLE_KMH while any camera grabs.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace imaging {

class library;

class sim_vehicle
{
  public:
    explicit sim_vehicle(library& cameras);
    ~sim_vehicle();
    sim_vehicle(const sim_vehicle&) = delete;
    sim_vehicle& operator=(const sim_vehicle&) = delete;

    // Replaces a vehicle already travelling. A speed that is not positive stops it.
    void start(double km_per_hour, double lines_per_inch);
    void stop();

    // The speed that KELVANE_VEHICLE_KMH asks for, in km/h: 0 when it is unset, 0 or not a
    // number from 0 to max_km_per_hour (a warning on standard error names the bad value).
    static double speed_from_environment();
    // Beyond this the vehicle's frame period would fall below what its thread can keep.
    static constexpr double max_km_per_hour = 10000.0;
    // The station's default line density, at which the environment's speed is taken.
    static constexpr double environment_lines_per_inch = 96.0;

  private:
    void travel(double frames_per_second);

    library& cameras_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false; // guarded by lock_
    std::thread thread_;
};

} // namespace imaging
