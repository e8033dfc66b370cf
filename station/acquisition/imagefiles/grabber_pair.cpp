/*
 * Cuts one image out of the grabber on the request's side and reports only whether the cut
 * succeeded: the image and its status are dropped on return.
 */
#include "station/acquisition/imagefiles/grabber_pair.h"

#include "station/acquisition/grabbers/grabber.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/images/size_2D.h"

namespace {

// Every served image is 384 position units long.
constexpr std::int32_t image_units = 384;

} // namespace

void grabber_pair::set_grabber(grabber* g, std::uint32_t kind)
{
    if (kind == first_camera_kind)
        first_ = g;
    else
        second_ = g;
}

bool grabber_pair::grab(image_request request)
{
    if (request.length != static_cast<std::uint32_t>(image_units)) {
        // Keeps the centre of the stretch: a length of 100 moves the start back by 142, a length
        // of 584 moves it forward by 100.
        request.position -= (image_units - static_cast<std::int32_t>(request.length)) / 2;
        request.length = image_units;
    }
    grabber* source = request.side != 0 ? first_ : second_;
    if (!source)
        return false;
    size_2D frame;
    grabber::frame_size(&frame);
    mem_buf_proxy image;
    image.resize(frame);
    std::uint32_t status = 0;
    return source->extract(static_cast<std::uint32_t>(request.position), &image, &status);
}

bool grabber_pair::grab(image_request request, std::uint32_t)
{
    return grab(request);
}
