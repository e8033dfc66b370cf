// The track ring of one camera during an acquisition: keeps the most recent 600 feet of track
// as 512-byte lines in one block of memory, follows the vehicle through a VTracker fed by the
// camera trigger's encoder counts, and cuts images out by track position (1/16 inch). Every
// slot is called through the camera chain's proxy_grabber, one call at a time; only the
// direct setters are called without it, and they write single atomic values.
//
// Distances (the tracker's, the bad lines, the newest and oldest lines of the checks) count
// encoder positions; with a reduction factor f one ring line, and one row of a cut image,
// covers f of them. A distance is found on the ring through the correspondence that the
// hysteresis handed out when its lines became safe, kept for the ring's span, so lines
// stored later (a stop, a turn) do not move a stretch already passed. Grey values: 128 a
// reset ring, 64 a frame stored while simulating, 192 lines the ring no longer holds.
//
// Frame and line counts, distances and the hysteresis's lines are unwrapped into 64 bits, so a
// run of any length cuts alike; the 32-bit values of the slots (counts, host positions) are
// their low 32 bits, and a host position means the stretch nearest the vehicle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/memory/anonymous_mapping.h"
#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/positions/distance_line_map.h"
#include "station/acquisition/positions/pos_hyster.h"
#include "station/acquisition/positions/vtracker.h"
#include "station/core/images/mem_2D_buf.h"

class clonable_cmd;

class test_grabber : public grabber
{
  public:
    static constexpr std::uint8_t reset_value = 128;
    static constexpr std::uint8_t simulated_value = 64;
    static constexpr std::uint8_t lost_value = 192;

    // Ring size, reduction factor and frame scale from the process-wide geometry. When the
    // ring's memory cannot be obtained the ring has 0 frames: frames are dropped and every
    // cut fails. Simulation is on until the first reset.
    test_grabber();
    ~test_grabber() override;
    test_grabber(const test_grabber&) = delete;
    test_grabber& operator=(const test_grabber&) = delete;

    void set_simulation(std::uint8_t on) override;
    void positions(std::uint32_t* first, std::uint32_t* last) override;
    void reset() override;
    void add_frame(const _matrix_2D& frame) override;
    // Status: VTracker's check of the stretch. False with status 0 and the image untouched
    // while the stretch is not completely stored; false with 192 where the ring has already
    // overwritten lines. The image keeps the caller's size and must have at least one row;
    // rows come in the order the lines were taken, in either direction of travel.
    bool extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t* status) override;
    std::uint32_t frame_count() override;
    void poll_position() override;
    bool still_available(std::uint32_t position) override;
    bool range_ready(std::uint32_t position, std::int32_t lines) override;
    VTracker* tracker() override;
    void set_ppi(std::uint32_t ppi) override;

    // Set by the camera chain directly, not through the proxy.
    void set_debug_log(std::uint8_t on) { debug_log_.store(on, std::memory_order_relaxed); }
    void set_line_scale(float scale) { line_scale_.store(scale, std::memory_order_relaxed); }
    // Keeps a clone, run after every stored frame; replaces and deletes the previous one.
    void set_frame_command(const clonable_cmd& command);

    // Track positions held, relative to the frames stored since the last reset.
    std::uint32_t first_position() const;
    std::uint32_t last_position() const;
    // The ring slot of the oldest frame held and the slot the next frame takes.
    std::uint64_t oldest_slot() const;
    std::uint64_t next_slot() const;

    std::uint64_t ring_frames() const { return ring_frames_; }
    std::uint64_t ring_lines() const { return ring_lines_; }

  private:
    std::uint32_t scaled(std::uint32_t position) const;
    std::uint32_t far_line(std::uint32_t line, std::int64_t span) const;
    std::int32_t check(std::uint32_t line, std::int64_t span) const;
    bool cut_start(std::uint32_t line, std::int64_t span, std::int64_t* start) const;
    std::uint64_t oldest_frame() const;
    std::int64_t newest_distance() const;
    std::int64_t oldest_distance() const;
    void note_safe_lines(std::int64_t first_line, std::int64_t last_line, std::int64_t stored);
    std::int64_t ring_distance(std::int64_t distance) const;
    void log_debug_record(std::int64_t distance, std::int64_t start, std::uint32_t line);
    bool cut(std::int64_t first_line, mem_buf_proxy* image, std::uint32_t width,
             std::uint32_t rows);
    void paste_lines(std::uint64_t line, std::uint32_t count, std::int32_t row);

    std::atomic<std::uint8_t> debug_log_{0};
    std::uint64_t frame_count_ = 0;
    std::atomic<std::uint8_t> simulation_{1};
    std::unique_ptr<clonable_cmd> frame_command_;
    std::int64_t tracked_lines_ = 0;
    std::int64_t bad_lines_ = 0;
    VTracker tracker_;
    PosHyster hysteresis_;
    // How far the cut stays behind the line the hysteresis names (see note_safe_lines);
    // taken at the first range after a reset.
    std::int64_t cut_lag_ = 0;
    bool cut_lag_known_ = false;
    std::atomic<float> line_scale_{1.0f};
    std::uint32_t debug_countdown_;
    std::uint32_t factor_;
    std::uint32_t ppi_;
    std::int64_t image_rows_;
    std::uint32_t tracker_step_;
    double frame_scale_;
    std::uint64_t ring_frames_;
    std::uint64_t ring_lines_;
    memory::anonymous_mapping ring_;
    mem_2D_buf scratch_;
    // The ring distance of each travelled distance handed out since the last reset; room for
    // a range per frame the ring holds, built after the ring.
    distance_line_map safe_lines_;
};
