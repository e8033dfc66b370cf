#include "station/acquisition/mil/mil_digitizer.h"

#include <algorithm>

#include "platform/imaging/imaging.h"
#include "platform/os/os_thread.h"
#include "runtime/threads_launcher.h"
#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/mil/frame_processor.h"
#include "station/acquisition/mil/grab_buffer_options.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/log/system_logger.h"

namespace {

constexpr unsigned long wait_forever = 0xFFFFFFFF;

// The geometry decides the ring; more buffers than the ring holds would be written past it.
std::uint32_t ring_size_from_geometry()
{
    const std::int32_t n = grab_buffer_count(encoder_settings::global());
    return static_cast<std::uint32_t>(
        std::clamp<std::int32_t>(n, 1, static_cast<std::int32_t>(mil_digitizer::ring_capacity)));
}

} // namespace

mil_digitizer::mil_digitizer(std::uint64_t identifier, bool right_rail)
    : identifier_(identifier), right_rail_(right_rail)
{
}

mil_digitizer::~mil_digitizer()
{
    // The hook and the frame thread both use this object: never let them outlive it.
    stop();
    set_grabber(nullptr);
    if (identifier_ != 0) {
        imaging::dig_free(identifier_);
    }
    free_ring();
}

bool mil_digitizer::is_attached() const
{
    return identifier_ != 0 && grabber() != nullptr;
}

void mil_digitizer::attach_grabber(::grabber* target)
{
    if (grabber() != nullptr || target == nullptr) {
        return;
    }
    set_grabber(target);
    size_2D frame;
    grabber::frame_size(&frame);
    const auto attribute = static_cast<std::uint64_t>(
        imaging::attribute_grab_image + (grab_buffers_onboard() ? imaging::attribute_onboard_memory
                                                                : imaging::attribute_host_memory));
    ring_size_ = ring_size_from_geometry();
    for (std::uint32_t i = 0; i < ring_size_; ++i) {
        ring_[i].alloc(system_, frame, imaging::type_unsigned_8, attribute);
        ring_ids_[i] = ring_[i].mil_id();
    }
    map_usable_buffers();
    recorder_.init(system_.mil_id(), identifier_, frame, right_rail_);
}

void mil_digitizer::map_usable_buffers()
{
    usable_count_ = 0;
    std::uint32_t first = ring_size_;
    std::uint32_t last = ring_size_;
    for (std::uint32_t i = 0; i < ring_size_; ++i) {
        if (ring_ids_[i] == 0 || !ring_[i].valid()) {
            continue;
        }
        ++usable_count_;
        if (first == ring_size_) {
            first = i;
        } else {
            next_usable_[last] = i;
        }
        last = i;
    }
    if (usable_count_ != 0) {
        next_usable_[last] = first;
    }
}

void mil_digitizer::process(bool start)
{
    imaging::dig_process(identifier_, ring_ids_.data(), ring_size_,
                         start ? imaging::process_start : imaging::process_stop,
                         start ? imaging::process_asynchronous : imaging::process_synchronous,
                         &mil_digitizer::on_hook, this);
}

void mil_digitizer::start()
{
    if (!is_attached() || grabbing_) {
        return;
    }
    // Recorder and frame thread exist before the first hook call can want them.
    recorder_.start();
    launch_frame_processor();
    process(true);
    grabbing_ = true;
}

void mil_digitizer::stop()
{
    if (!is_attached() || !grabbing_) {
        return;
    }
    // A synchronous stop returns after the last hook call, so nothing pushes or records
    // any more when the frame thread and the recorder stop.
    process(false);
    stop_frame_processor();
    recorder_.stop();
    grabbing_ = false;
}

void mil_digitizer::launch_frame_processor()
{
    if (processor_.load() != nullptr) {
        return;
    }
    auto* processor = new frame_processor(this, usable_count_);
    if (!threads_launcher().launch(processor)) {
        delete processor;
        return;
    }
    processor_.store(processor);
}

void mil_digitizer::stop_frame_processor()
{
    frame_processor* processor = processor_.exchange(nullptr);
    if (processor == nullptr) {
        return;
    }
    // The thread may not have started yet, when touch_down has nothing to stop: the request
    // ends it at its first pass. touch_down gives up after a while, so wait for the release.
    processor->request_stop();
    threads_launcher launcher;
    if (launcher.is_thread_running(processor)) {
        launcher.touch_down(processor);
    }
    launcher.wait_released(processor, wait_forever);
    delete processor;
}

void mil_digitizer::free_ring()
{
    for (std::uint32_t i = 0; i < ring_size_; ++i) {
        ring_[i].free();
        ring_ids_[i] = 0;
    }
}

std::int64_t mil_digitizer::on_hook(std::uint32_t hook_type, std::uint64_t event, void* user)
{
    if (user != nullptr && hook_type == imaging::hook_buffer_modified) {
        // The library's grab thread must not fall behind the cameras.
        os::os_thread::set_current_priority(1);
        static_cast<mil_digitizer*>(user)->on_buffer_modified(event);
    }
    return 0;
}

bool mil_digitizer::owns_buffer(std::uint64_t buffer, std::int64_t index) const
{
    // The filled buffer must be the ring entry at that very index: an id found elsewhere in
    // the ring, or id 0 of a failed allocation, would queue the wrong frame.
    return buffer != 0 && index >= 0 && index < static_cast<std::int64_t>(ring_size_) &&
           ring_ids_[static_cast<std::size_t>(index)] == buffer;
}

void mil_digitizer::on_buffer_modified(std::uint64_t event)
{
    imaging::mil_int buffer = 0;
    imaging::mil_int index = 0;
    imaging::hook_get_info(event, imaging::hook_info_buffer_id, &buffer);
    imaging::hook_get_info(event, imaging::hook_info_buffer_index, &index);
    if (!owns_buffer(static_cast<std::uint64_t>(buffer), index)) {
        return;
    }
    mil_buf& filled = ring_[static_cast<std::size_t>(index)];
    if (!filled.valid()) {
        return;
    }
    frame_processor* processor = processor_.load();
    if (processor != nullptr) {
        const mil_buf* next = &ring_[next_usable_[static_cast<std::size_t>(index)]];
        if (processor->push_frame(&filled, next)) {
            system_logger().log_warning("Frame overrun: the oldest queued frame was dropped");
        }
    }
    if (recorder_.is_recording()) {
        recorder_.add_frame(static_cast<std::uint64_t>(buffer));
    }
}

void mil_digitizer::on_frame(const mil_buf& buffer)
{
    if (buffer.valid()) {
        deliver(buffer);
    }
}

void mil_digitizer::on_idle()
{
    if (grabber() != nullptr) {
        grabber()->poll_position();
    }
}
