// The command line's grab-buffer words, set once by the start-up code before any grabber is
// attached and read by every digitizer's attach.
#pragma once

#include <cstdint>

// Only the first word has an effect: grab buffers in the frame grabber's own memory. The second
// is kept and never read; the third is ignored.
void set_grab_buffer_options(std::uint8_t onboard, std::uint8_t second, std::uint8_t third);
bool grab_buffers_onboard();
