// The rail window's owner: lays each image over a ruler background, titles the window with the
// image's id and passes it on to the window. Owned by the display controller. GUI thread only.
#pragma once

#include <cstdint>

#include <QString>

#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/size_2D.h"
#include "station/ui/raildisplay/window_rect.h"

class QWidget;
class RailWin;
class _matrix_2D;

class rail_frame
{
  public:
    // Makes the window object; its window is made by create_window.
    rail_frame();
    // Deletes a window object that never got its window; a window that exists is left to the
    // operator or to close_window.
    virtual ~rail_frame();
    rail_frame(const rail_frame&) = delete;
    rail_frame& operator=(const rail_frame&) = delete;

    // The size of every shown image (the main dialog gives 512 x image lines); also redraws
    // the ruler.
    void set_size(size_2D size);
    // Rows shown as columns, so the track runs across the window; before create_window.
    void set_transposed(std::uint8_t flag);
    // Makes and shows the window (see RailWin::Create); false without a window object or when
    // the window cannot be made.
    bool create_window(const char* class_name, const QString& title, std::uint32_t style,
                       const window_rect& rect, QWidget* parent, std::uint32_t menu,
                       std::uint32_t ex_style, void* context);
    // The image over the ruler, titled with string 126 of the id; nothing once the window is
    // gone.
    void show_image(const _matrix_2D& image, std::uint32_t id);
    // Closes the window (which then deletes itself) or deletes a window object that has no
    // window, and forgets it.
    void close_window();
    // Called by the window when it goes: forgets it when it is the one held.
    void forget_window(RailWin* window);

    RailWin* window() const { return window_; }
    size_2D size() const { return size_; }
    const mem_2D_buf& background() const { return background_; }

  private:
    void draw_ruler();

    RailWin* window_ = nullptr; // deletes itself with its window
    size_2D size_;
    mem_2D_buf background_;
};
