/*
 * Supplies the grabber's defaults: a simulation switch without effect and one fixed frame size,
 * written only to a non-null size.
 */
#include "station/acquisition/grabbers/grabber.h"

#include "station/core/images/size_2D.h"

namespace {

constexpr std::uint32_t frame_width = 512;
constexpr std::uint32_t frame_height = 128;

} // namespace

void grabber::set_simulation(std::uint8_t) {}

void grabber::frame_size(size_2D* size)
{
    if (size != nullptr) {
        size->width = frame_width;
        size->height = frame_height;
    }
}
