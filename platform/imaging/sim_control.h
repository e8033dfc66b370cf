// Test and simulation controls of the imaging library's simulated cameras and allocators.
// Callable from any thread; reset() returns the library to its state at load.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/imaging/imaging.h"

namespace imaging::sim {

// Simulated line-scan frames: 512 pixels per line, 128 lines per frame.
inline constexpr std::uint32_t frame_width = 512;
inline constexpr std::uint32_t frame_height = 128;

enum class pacing
{
    free_run, // frames at the frame rate (as fast as possible when it is 0)
    pumped,   // frames only as pump() grants them
};

// One library call as the call log keeps it: the operation, its integer arguments in order
// (doubles truncated) and its text argument.
struct call_record
{
    std::string op;
    std::vector<std::int64_t> args;
    std::wstring text;
};

// Called on the grab thread after each frame has been filled, before its hook call.
using frame_listener = std::function<void(mil_id digitizer, std::uint64_t frame_number)>;

// The value of pixel x of the absolute camera line: bytes 0-3 hold the line number (little
// endian), the others a ramp that depends on the line, so a torn frame shows.
std::uint8_t line_value(std::uint64_t line, std::uint32_t x);
// The line number that a grabbed line carries in its first four bytes.
std::uint32_t line_tag(const std::uint8_t* line);

void reset();
void set_pacing(pacing mode);
// Grants the digitizer this many more frames (pumped pacing).
void pump(mil_id digitizer, std::uint32_t frames);
// Waits until every granted frame of the digitizer has been filled and its hook has returned.
bool wait_pumped(mil_id digitizer, std::chrono::milliseconds timeout);
void set_frame_listener(frame_listener listener);
// The simulated vehicle: pumped pacing, one frame for every grabbing camera per 128 encoder
// positions it moves the simulated board's encoder by, at the speed and line density given.
void start_vehicle(double km_per_hour, double lines_per_inch);
void stop_vehicle();

// Knobs: extra bytes per buffer row; the next n buffer allocations fail; the next n buffer
// allocations get no host address; what the temperature and capability inquiries report; the
// free-running pace (frames per second, 0 as fast as possible), which the frame-rate inquiry
// then reports as well. Until set_frame_rate is called (after a reset), the frame-rate inquiry
// reports the frames per second that the digitizer's latest grab really delivered.
void set_pitch_padding(std::uint32_t bytes);
void fail_buffer_allocations(std::uint32_t count);
void unmapped_buffer_allocations(std::uint32_t count);
void set_temperature(double celsius);
void set_frame_rate(double frames_per_second);
void set_compression_available(bool available);

// Frames filled by the digitizer since its allocation.
std::uint64_t frames_grabbed(mil_id digitizer);
std::vector<call_record> call_log();
void clear_call_log();
// Objects currently allocated (buffers, digitizers, displays, systems, applications).
std::size_t live_objects();

} // namespace imaging::sim
