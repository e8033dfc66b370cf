/*
 * Runs the thread that waits for a turn at the gate, draws the next slot of the ring and calls the
 * hook between the library's begin_event and end_event. The constructor starts it; stop ends it
 * through the gate and joins it.
 */
#include "platform/imaging/grab_engine.h"

#include <pthread.h>

#include "platform/imaging/library.h"
#include "platform/imaging/sim_camera.h"

namespace imaging {

grab_engine::grab_engine(library& owner, mil_id digitizer, std::shared_ptr<frame_gate> gate,
                         std::shared_ptr<std::atomic<std::uint64_t>> frames,
                         std::vector<grab_slot> slots, hook_function hook, void* user)
    : owner_(owner), digitizer_(digitizer), gate_(std::move(gate)), frames_(std::move(frames)),
      slots_(std::move(slots)), drawn_(slots_.size()), hook_(hook), user_(user)
{
    // Must come before the thread starts, or a stop left in the gate would end it at once.
    gate_->rearm();
    thread_ = std::thread([this] { run(); });
}

grab_engine::~grab_engine()
{
    stop();
}

void grab_engine::stop()
{
    // Comes before the join, which would otherwise wait for a thread still waiting at the gate.
    gate_->request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool grab_engine::on_grab_thread() const
{
    return std::this_thread::get_id() == thread_.get_id();
}

void grab_engine::run()
{
    pthread_setname_np(pthread_self(), "imaging-grab");
    std::size_t next = 0;
    for (;;) {
        // Pacing is read anew each round, so after a recheck the changed values apply.
        const frame_gate::turn t = gate_->wait_turn(owner_.pumped(), owner_.frame_rate());
        if (t == frame_gate::turn::stop) {
            return;
        }
        if (t == frame_gate::turn::recheck) {
            continue;
        }
        const std::size_t index = next;
        next = (next + 1) % slots_.size();
        if (slots_[index].data != nullptr) {
            grab_into(slots_[index], index);
        }
        // Reported for a slot without data too, or wait_granted_done would miss that turn.
        gate_->frame_done(t);
    }
}

void grab_engine::grab_into(const grab_slot& slot, std::size_t index)
{
    const std::uint64_t frame = frames_->fetch_add(1);
    drawn& last = drawn_[index];
    const std::uint64_t phase = sim_camera::ramp_phase(frame);
    if (last.valid && last.ramp_phase == phase && last.writes == slot.writes->load()) {
        sim_camera::tag(slot.data, slot.width, slot.height, slot.pitch, frame);
    } else {
        sim_camera::fill(slot.data, slot.width, slot.height, slot.pitch, frame);
        // Tagging changes neither phase nor writes, so only a full fill records them.
        last = {true, phase, slot.writes->load()};
    }
    owner_.frame_filled(digitizer_, slot.id, frame);
    const mil_id event = owner_.begin_event(slot.id, static_cast<mil_int>(index));
    hook_(hook_buffer_modified, event, user_);
    owner_.end_event(event);
}

} // namespace imaging
