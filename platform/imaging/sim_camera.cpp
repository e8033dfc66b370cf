/*
 * Produces a synthetic picture in which each pixel follows from its absolute line number and
 * column alone, so the expected value can be recomputed later. fill copies ramp rows from a table
 * built once, then has tag write the line number over the first four bytes. An area already
 * holding a frame of equal ramp_phase needs only tag.
 */
#include "platform/imaging/sim_camera.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/imaging/sim_control.h"

namespace imaging {

namespace {

constexpr std::uint32_t tag_bytes = 4;

// The ramp part of a line depends only on the line number modulo 256, so frames are made by
// copying precomputed rows: the camera must not be the bottleneck of a delivery benchmark.
using ramp_table = std::array<std::array<std::uint8_t, sim::frame_width>, 256>;

ramp_table make_ramps()
{
    ramp_table t{};
    for (std::uint32_t r = 0; r < 256; ++r) {
        for (std::uint32_t x = 0; x < sim::frame_width; ++x) {
            t[r][x] = static_cast<std::uint8_t>(r * 3 + x);
        }
    }
    return t;
}

const ramp_table& ramps()
{
    // Built once even when several threads arrive first together; afterwards the table is only
    // read.
    static const ramp_table table = make_ramps();
    return table;
}

} // namespace

std::uint8_t sim_camera::value(std::uint64_t line, std::uint32_t x)
{
    if (x < tag_bytes) {
        return static_cast<std::uint8_t>((static_cast<std::uint32_t>(line) >> (8 * x)) & 0xFF);
    }
    return static_cast<std::uint8_t>(line * 3 + x);
}

std::uint64_t sim_camera::ramp_phase(std::uint64_t frame)
{
    // At 128 lines per frame this gives 0 for even frames and 128 for odd ones.
    return (frame * sim::frame_height) & 0xFF;
}

void sim_camera::fill(std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                      std::int64_t pitch, std::uint64_t frame)
{
    const std::uint32_t w = std::min(width, sim::frame_width);
    const std::uint32_t h = std::min(height, sim::frame_height);
    const ramp_table& table = ramps();
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint64_t line = frame * sim::frame_height + y;
        std::memcpy(data + y * pitch, table[line & 0xFF].data(), w);
    }
    // Must come after the copies, which leave ramp bytes in the tag columns.
    tag(data, width, height, pitch, frame);
}

void sim_camera::tag(std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                     std::int64_t pitch, std::uint64_t frame)
{
    const std::uint32_t w = std::min({width, sim::frame_width, tag_bytes});
    const std::uint32_t h = std::min(height, sim::frame_height);
    for (std::uint32_t y = 0; y < h; ++y) {
        // Cut to 32 bits as in value, so tags wrap after 2^32 lines.
        const auto line = static_cast<std::uint32_t>(frame * sim::frame_height + y);
        std::uint8_t* row = data + y * pitch;
        for (std::uint32_t i = 0; i < w; ++i) {
            row[i] = static_cast<std::uint8_t>((line >> (8 * i)) & 0xFF);
        }
    }
}

} // namespace imaging
