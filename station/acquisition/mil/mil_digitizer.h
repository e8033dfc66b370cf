// The digitizer of a real camera: owns the camera's library digitizer, the ring of grab
// buffers the library grabs into, the grab hook, the frame-processing thread that hands the
// filled buffers to the grabber, and the AVI recorder. start, stop and attach run on the
// camera chain's thread; the hook on the imaging library's grab thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "station/acquisition/grabbers/digitizer.h"
#include "station/acquisition/mil/mil_buf.h"
#include "station/acquisition/mil/mil_system_proxy.h"
#include "station/acquisition/mil/mil_video.h"

class frame_processor;

class mil_digitizer : public digitizer
{
  public:
    static constexpr std::uint32_t ring_capacity = 90;

    // identifier: the library digitizer, freed by the destructor. right_rail names the
    // recorder's file.
    explicit mil_digitizer(std::uint64_t identifier, bool right_rail = false);
    // Stops a digitizer that is still grabbing, then frees the library digitizer and the ring.
    ~mil_digitizer() override;
    mil_digitizer(const mil_digitizer&) = delete;
    mil_digitizer& operator=(const mil_digitizer&) = delete;

    void start() override;
    void stop() override;
    // Once, with a grabber: allocates the ring (its size from the geometry, 1 to 90 buffers)
    // and initialises the recorder.
    void attach_grabber(::grabber* target) override;
    bool is_running() override { return grabbing_; }
    bool is_attached() const;

    std::uint64_t mil_id() const { return identifier_; }
    const mil_system_proxy& system() const { return system_; }
    void set_system(const mil_system_proxy& system) { system_ = system; }
    // The buffers of the ring in use since attach.
    std::uint32_t ring_size() const { return ring_size_; }
    const mil_buf& ring_buffer(std::uint32_t index) const { return ring_[index]; }
    const mil_video& recorder() const { return recorder_; }

    // The library's processing hook; user is the digitizer. Grab thread; returns 0.
    static std::int64_t on_hook(std::uint32_t hook_type, std::uint64_t event, void* user);

    // Frame-processing thread.
    void on_frame(const mil_buf& buffer);
    void on_idle();

  private:
    void on_buffer_modified(std::uint64_t event);
    bool owns_buffer(std::uint64_t buffer, std::int64_t index) const;
    void process(bool start);
    void launch_frame_processor();
    void stop_frame_processor();
    void free_ring();
    void map_usable_buffers();

    std::uint64_t identifier_;
    bool right_rail_;
    mil_system_proxy system_;
    bool grabbing_ = false;
    std::array<mil_buf, ring_capacity> ring_;
    mil_video recorder_;
    std::array<std::uint64_t, ring_capacity> ring_ids_{};
    std::uint32_t ring_size_ = 0;
    // The ring buffers that were allocated and mapped, and for each of them the one the library
    // fills after it: the library skips failed entries, so the frame thread's guards count
    // these only. Set at attach.
    std::uint32_t usable_count_ = 0;
    std::array<std::uint32_t, ring_capacity> next_usable_{};
    // Owned; null while not grabbing. The hook reads it on the grab thread.
    std::atomic<frame_processor*> processor_{nullptr};
};
