/*
 * Forwards the simulation controls to the single library instance, which holds the state and does
 * the locking; nothing is kept here. Only the two line helpers bypass it: line_value computes the
 * expected pixel, and line_tag decodes the number stored in a line, so grabbed data can be checked
 * against the camera's pattern.
 */
#include "platform/imaging/sim_control.h"

#include "platform/imaging/library.h"
#include "platform/imaging/sim_camera.h"

namespace imaging::sim {

namespace {

library& lib()
{
    // Builds the library if this is its first use, so a control may precede every other imaging
    // call.
    return library::instance();
}

} // namespace

std::uint8_t line_value(std::uint64_t line, std::uint32_t x)
{
    return sim_camera::value(line, x);
}

std::uint32_t line_tag(const std::uint8_t* line)
{
    // Widening before the shift keeps a high top byte out of int's sign bit. Bytes 0x2C, 0x01, 0,
    // 0 give 44 + 256 = 300. The line must have four readable bytes.
    return std::uint32_t{line[0]} | std::uint32_t{line[1]} << 8 | std::uint32_t{line[2]} << 16 |
           std::uint32_t{line[3]} << 24;
}

void reset()
{
    lib().reset();
}

void set_pacing(pacing mode)
{
    lib().set_pacing(mode == pacing::pumped);
}

void pump(mil_id digitizer, std::uint32_t frames)
{
    lib().pump(digitizer, frames);
}

bool wait_pumped(mil_id digitizer, std::chrono::milliseconds timeout)
{
    return lib().wait_pumped(digitizer, timeout);
}

void set_frame_listener(frame_listener listener)
{
    lib().set_frame_listener(std::move(listener));
}

void start_vehicle(double km_per_hour, double lines_per_inch)
{
    lib().start_vehicle(km_per_hour, lines_per_inch);
}

void stop_vehicle()
{
    lib().stop_vehicle();
}

void set_pitch_padding(std::uint32_t bytes)
{
    lib().set_pitch_padding(bytes);
}

void fail_buffer_allocations(std::uint32_t count)
{
    lib().fail_buffer_allocations(count);
}

void unmapped_buffer_allocations(std::uint32_t count)
{
    lib().unmapped_buffer_allocations(count);
}

void set_temperature(double celsius)
{
    lib().set_temperature(celsius);
}

void set_frame_rate(double frames_per_second)
{
    lib().set_frame_rate(frames_per_second);
}

void set_compression_available(bool available)
{
    // Only an atomic store, made without the table lock.
    lib().set_compression_available(available);
}

std::uint64_t frames_grabbed(mil_id digitizer)
{
    return lib().frames_grabbed(digitizer);
}

std::vector<call_record> call_log()
{
    return lib().call_log();
}

void clear_call_log()
{
    lib().clear_call_log();
}

std::size_t live_objects()
{
    return lib().live_objects();
}

} // namespace imaging::sim
