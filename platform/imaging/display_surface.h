// A window area that shows a display's selected buffer; the user-interface side implements it.
// refresh is called on the thread that changed the buffer or the view, outside the library's lock.
#pragma once

#include <cstdint>

namespace imaging {

struct surface_image
{
    const std::uint8_t* data;
    std::uint32_t width;
    std::uint32_t height;
    std::int64_t pitch;
};

// The display's zoom and pan as the surface shows the buffer: surface pixel (x, y) shows buffer
// pixel (floor((x + pan_x) / zoom_x), floor((y + pan_y) / zoom_y)), so the pan is in surface
// pixels of the zoomed picture; surface pixels beyond the buffer are black.
struct surface_view
{
    double zoom_x;
    double zoom_y;
    double pan_x;
    double pan_y;
};

class display_surface
{
  public:
    virtual ~display_surface() = default;
    // The image is valid only during the call.
    virtual void refresh(const surface_image& image, const surface_view& view) = 0;
};

} // namespace imaging
