// The simulated vehicle: travels at a set speed and, every 128 encoder positions, moves the
// simulated board's encoder and has each grabbing simulated camera take one frame, so that
// frames and encoder counts stay in step. Its own thread; start and stop from any thread.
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

  private:
    void travel(double frames_per_second);

    library& cameras_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool stop_ = false; // guarded by lock_
    std::thread thread_;
};

} // namespace imaging
