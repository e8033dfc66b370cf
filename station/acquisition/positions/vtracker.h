// Turns the encoder position, which runs forwards and backwards, into a travelled distance that
// only grows, and answers whether a track position was passed on the current run of travel.
// Fed and asked by one camera's frame-processing thread (under the grabber's locking); the
// position and the direction may also be read from any thread without a lock.
//
// The encoder position and the host's lines are 32-bit values that wrap around on a long run;
// inside, positions and distances are unwrapped into 64 bits, so a run of any length keeps
// its distances. The 32-bit results are the low 32 bits of the unwrapped values.
#pragma once

#include <atomic>
#include <cstdint>

// Where a run of travel began: the unwrapped position and the distance travelled up to it.
struct track_point
{
    std::int64_t position = 0;
    std::int64_t distance = 0;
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
    static constexpr std::int64_t no_distance_64 = INT64_MIN;

    VTracker() = default;
    VTracker(const VTracker& other);
    VTracker& operator=(const VTracker& other);
    virtual ~VTracker() = default;

    // False only when the position reverses the direction of travel. A position is taken as
    // the nearest one to the last (a move of less than 2^31 positions either way), so the
    // wrap of the 32-bit encoder position is travel on, not a reversal.
    bool update_position(std::int32_t position);
    // The travelled distance at which the position (the one nearest the vehicle) was passed
    // on the current run.
    std::int32_t interpolate_distance(std::int32_t position) const;
    // Whether an image starting at the line (in sixteenths of an inch), margin encoder
    // positions long, lies in the current run: in_run, before_run or not_reached. The line is
    // taken as the one nearest the vehicle's line.
    int check_line(std::uint32_t line, std::uint32_t margin) const;
    // -1 unless the line lies in the current run.
    std::int32_t line_distance(std::uint32_t line) const;
    std::int32_t distance_at_line(std::uint32_t line) const;
    // The same three unwrapped: -1, or no_distance_64 before the first position.
    std::int64_t interpolate_distance_64(std::int64_t position) const;
    std::int64_t line_distance_64(std::uint32_t line) const;
    std::int64_t distance_at_line_64(std::uint32_t line) const;
    // The unwrapped encoder position of the line, the host line nearest the vehicle's.
    std::int64_t position_of_line(std::uint32_t line) const;
    // The vehicle's line, the unwrapped position / step rounded down, to 32 bits. Safe from
    // any thread.
    std::uint32_t current_line() const;
    bool is_forward() const { return forward_.load(std::memory_order_relaxed); }
    // A PPI below 16 would make the step 0 and is refused (false, nothing changes).
    bool set_ppi(std::uint32_t ppi);
    // Back to no position taken; direction and PPI stay.
    void reset();
    void set_travelled(std::uint32_t distance) { distance_ = distance; }
    // The travelled distance at the current position.
    std::int64_t travelled() const { return distance_; }
    bool is_started() const { return started_; }

  private:
    // The unwrapped position whose low 32 bits are x, nearest the vehicle.
    std::int64_t nearest_position(std::uint32_t x) const;
    std::int64_t vehicle_line() const;

    bool started_ = false;
    // Unwrapped; its low 32 bits are the encoder position last taken.
    std::atomic<std::int64_t> position_{0};
    std::int64_t distance_ = 0;
    std::atomic<bool> forward_{true};
    track_point reversal_;
    std::uint32_t ppi_ = 96;
    std::atomic<std::uint32_t> step_{6};
};
