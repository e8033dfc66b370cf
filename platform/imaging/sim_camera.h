// The simulated line-scan camera's picture: every line carries its absolute line number.
#pragma once

#include <cstdint>

namespace imaging {

class sim_camera
{
  public:
    static std::uint8_t value(std::uint64_t line, std::uint32_t x);
    // Fills the area (at most one frame) with frame number `frame` of the camera.
    static void fill(std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                     std::int64_t pitch, std::uint64_t frame);
    // Rewrites only the line tags: for an area that holds a frame of the same ramp phase.
    static void tag(std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                    std::int64_t pitch, std::uint64_t frame);
    // Frames of equal phase differ only in their line tags.
    static std::uint64_t ramp_phase(std::uint64_t frame);
};

} // namespace imaging
