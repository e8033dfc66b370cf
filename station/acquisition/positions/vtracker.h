// Turns the encoder position, which runs forwards and backwards, into a travelled distance that
// only grows, and answers whether a track position was passed on the current run of travel.
// Fed and asked by one camera's frame-processing thread (under the grabber's locking); the
// position and the direction may also be read from any thread without a lock.
#pragma once

#include <atomic>
#include <cstdint>

// Where a run of travel began: the position and the distance travelled up to it.
struct track_point
{
    std::int32_t position = 0;
    std::uint32_t distance = 0;
};

class VTracker
{
  public:
    // Results of check_line.
    enum line_state : int
    {
        in_run = 0,
        before_run = 1,
        not_reached = 2,
    };
    // interpolate_distance while no position has been taken.
    static constexpr std::int32_t no_distance = INT32_MIN;

    VTracker() = default;
    VTracker(const VTracker& other);
    VTracker& operator=(const VTracker& other);
    virtual ~VTracker() = default;

    // False only when the position reverses the direction of travel.
    bool update_position(std::int32_t position);
    // The travelled distance at which the position was passed on the current run; beyond the
    // 32-bit range the value stops at its nearest end.
    std::int32_t interpolate_distance(std::int32_t position) const;
    // Whether an image starting at the line (in sixteenths of an inch), margin encoder positions
    // long, lies in the current run: in_run, before_run or not_reached.
    int check_line(std::uint32_t line, std::uint32_t margin) const;
    // -1 unless the line lies in the current run.
    std::int32_t line_distance(std::uint32_t line) const;
    std::int32_t distance_at_line(std::uint32_t line) const;
    // Safe from any thread.
    std::uint32_t current_line() const;
    bool is_forward() const { return forward_.load(std::memory_order_relaxed); }
    // A PPI below 16 would make the step 0 and is refused (false, nothing changes).
    bool set_ppi(std::uint32_t ppi);
    // Back to no position taken; direction and PPI stay.
    void reset();
    void set_travelled(std::uint32_t distance) { distance_ = distance; }
    // The travelled distance at the current position.
    std::uint32_t travelled() const { return distance_; }
    bool is_started() const { return started_; }

  private:
    std::int32_t position_at(std::uint32_t line) const;

    bool started_ = false;
    std::atomic<std::int32_t> position_{0};
    std::uint32_t distance_ = 0;
    std::atomic<bool> forward_{true};
    track_point reversal_;
    std::uint32_t ppi_ = 96;
    std::atomic<std::uint32_t> step_{6};
};
