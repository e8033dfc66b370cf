// The grab thread of one digitizer while it processes: fills the ring's buffers with simulated
// camera frames in array order, cyclically, and calls the hook after each fill. Created and
// stopped by the library outside its lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/imaging/frame_gate.h"
#include "platform/imaging/imaging.h"

namespace imaging {

class library;

// One ring buffer as the grab thread sees it; the storage is kept alive while grabbing.
struct grab_slot
{
    mil_id id;
    std::shared_ptr<std::vector<std::uint8_t>> storage;
    std::shared_ptr<std::atomic<std::uint64_t>> writes;
    std::uint8_t* data;
    std::uint32_t width;
    std::uint32_t height;
    std::int64_t pitch;
};

class grab_engine
{
  public:
    grab_engine(library& owner, mil_id digitizer, std::shared_ptr<frame_gate> gate,
                std::shared_ptr<std::atomic<std::uint64_t>> frames, std::vector<grab_slot> slots,
                hook_function hook, void* user);
    // Stops and joins.
    ~grab_engine();
    grab_engine(const grab_engine&) = delete;
    grab_engine& operator=(const grab_engine&) = delete;

    // Returns after the last hook call has returned. Not from the grab thread itself.
    void stop();
    bool on_grab_thread() const;

  private:
    void run();
    void grab_into(const grab_slot& slot, std::size_t index);

    // What the grab thread last drew into a slot: a frame whose ramp part is the same needs
    // only its line tags rewritten, unless the library wrote into the buffer since.
    struct drawn
    {
        bool valid = false;
        std::uint64_t ramp_phase = 0;
        std::uint64_t writes = 0;
    };

    library& owner_;
    mil_id digitizer_;
    std::shared_ptr<frame_gate> gate_;
    std::shared_ptr<std::atomic<std::uint64_t>> frames_;
    std::vector<grab_slot> slots_;
    std::vector<drawn> drawn_; // grab thread only
    hook_function hook_;
    void* user_;
    std::thread thread_;
};

} // namespace imaging
