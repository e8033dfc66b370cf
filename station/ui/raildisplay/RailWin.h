// The rail display window: a top-level frame window (title, sizing border, minimise and
// maximise) that shows the current image through an imaging-library display, optionally with
// a grid laid over it, by default with image rows shown as columns so that the track runs
// across the window. The operator zooms, scrolls, transposes and fits through its context menu
// (menu 132) on the right button. The object deletes itself once its window has been closed.
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QMargins>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "platform/imaging/display_surface.h"
#include "station/acquisition/mil/mil_buf.h"
#include "station/acquisition/mil/mil_display.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/images/size_2D.h"
#include "station/ui/raildisplay/window_rect.h"

class QMenu;
class QScrollBar;
class frame_tracker;
class rail_frame;
class _matrix_2D;

class RailWin : public QWidget
{
  public:
    // The commands of the context menu.
    static constexpr int cmd_transpose = 32771;
    static constexpr int cmd_zoom_in = 32772;
    static constexpr int cmd_zoom_out = 32773;
    static constexpr int cmd_fit = 32774;
    static constexpr int cmd_grid = 32775;
    static constexpr std::uint32_t context_menu = 132;

    // The scroll-bar request codes of the scroll handlers.
    enum scroll_code : int
    {
        sb_line_up = 0,
        sb_line_down = 1,
        sb_page_up = 2,
        sb_page_down = 3,
        sb_thumb_position = 4,
        sb_thumb_track = 5,
        sb_top = 6,
        sb_bottom = 7,
        sb_end_scroll = 8,
    };
    // Both bars keep this range.
    static constexpr int scroll_min = 0;
    static constexpr int scroll_max = 100;

    // Where a scroll request leaves a bar of range [low, high] at position, over an image
    // extent and a client extent in pixels: the bar's new position and the pan in image
    // pixels. With nothing to scroll (the image fits, or no client area) both stay at the start.
    struct scroll_result
    {
        int position;
        std::int32_t pan;
        bool operator==(const scroll_result&) const = default;
    };
    static scroll_result scroll_to(int code, int position, int thumb, int low, int high,
                                   double image_extent, double client_extent);

    static constexpr double zoom_max = 16.0;
    static constexpr double zoom_min = 0.01;
    static constexpr double zoom_step = 1.2;

    // The window object only; Create makes the window.
    RailWin();
    // Tells the owner it is gone.
    ~RailWin() override;
    RailWin(const RailWin&) = delete;
    RailWin& operator=(const RailWin&) = delete;

    void set_owner(rail_frame* frame);
    // Both ignored once created.
    void set_size(size_2D size);
    void set_transposed(std::uint8_t flag);
    // Keeps and shows the image (grid laid over it when on); only once created and for an
    // image that holds pixels.
    void set_image(const _matrix_2D& image);

    // Makes the window: the rectangle clamped to the screen's available area, or the saved
    // placement when it lies on screens no smaller than itself; its outer rectangle stays
    // where it was put when a window manager frames the window later. The display and its
    // square buffer cleared to 192; the grid pattern shown first, in the fitted view. False
    // when the window exists already or cannot be made. Of the style, the caption, system menu,
    // minimise and maximise bits count; the class name, menu, extended style and creation context
    // are not used (the window always has a client edge).
    bool Create(const char* class_name, const QString& title, std::uint32_t style,
                const window_rect& rect, QWidget* parent, std::uint32_t menu,
                std::uint32_t ex_style, void* context);

    // Copies the image into the display buffer by way of a picture cleared to 128: image row
    // y becomes the buffer's column y (rows_as_columns) or its row y, cut to the buffer.
    void put_image(const _matrix_2D& image, bool rows_as_columns);

    // Closes the window as the operator's close does (display released, placement saved) and
    // deletes the object; from inside the window's own context menu the deletion waits for
    // the event loop.
    void close_and_delete();

    // The window's handlers, as its events reach them.
    void on_command(int id);
    // code: a scroll_code; position: the thumb position of sb_thumb_position/sb_thumb_track.
    void on_vscroll(int code, int position);
    void on_hscroll(int code, int position);
    // Shows the context menu at the point (screen coordinates).
    void on_rbutton_up(QPoint global);

    // Tests replace the popup's own loop: the responder gets the built menu and returns the
    // command chosen (0: none). An empty responder restores the real popup.
    using menu_responder = std::function<int(QMenu&)>;
    static void set_menu_responder(menu_responder responder);

    // The window and its display exist.
    bool created() const { return created_ != 0; }
    // The window has been made and not yet closed.
    bool has_window() const { return has_window_; }
    size_2D image_size() const { return image_size_; }
    double zoom() const { return zoom_; }
    double fit_zoom() const { return fit_zoom_; }
    std::int32_t pan_x() const { return pan_x_; }
    std::int32_t pan_y() const { return pan_y_; }
    bool grid_on() const { return grid_on_ != 0; }
    bool transposed() const { return transposed_ != 0; }
    bool initially_transposed() const { return initially_transposed_ != 0; }
    const mem_2D_buf& grid() const { return grid_; }
    const mil_buf& display_buffer() const { return display_buffer_; }
    const mil_display& display() const { return display_; }
    QScrollBar* vertical_bar() const { return vbar_; }
    QScrollBar* horizontal_bar() const { return hbar_; }
    // The area that shows the display.
    QWidget* client() const { return client_; }
    // What the display last delivered to the window: the zoom and pan it paints with.
    imaging::surface_view displayed_view() const;
    // The outer rectangle of the window on the screen, the one saved and restored.
    window_rect window_rectangle() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void build_grid();
    void measure_frame();
    void layout(bool resize);
    void toggle_fit();
    void update_view();
    void release_display();
    void on_destroy();
    void scroll(bool vertical, int code, int position);
    void place_children();
    window_rect client_rectangle() const;
    QMargins frame_margins() const;
    void move_window(const window_rect& r);
    void on_frame_changed(QMargins placed_with);
    void show_bars(bool vertical, bool horizontal);

    std::uint8_t initially_transposed_ = 0;
    std::uint8_t created_ = 0;
    size_2D image_size_{512, 512};
    mem_buf_proxy current_image_;
    mem_2D_buf grid_;
    mem_2D_buf shown_;
    std::uint8_t grid_on_ = 0;
    mil_buf display_buffer_;
    mil_display display_;
    rail_frame* owner_ = nullptr;
    std::int32_t vscroll_width_ = 0;
    std::int32_t hscroll_height_ = 0;
    std::int32_t frame_width_ = 0;
    std::int32_t frame_height_ = 0;
    std::uint8_t fit_state_ = 0;
    double fit_zoom_ = 1.0;
    std::int32_t pan_x_ = 0;
    std::int32_t pan_y_ = 0;
    std::uint8_t busy_ = 0;
    double zoom_ = 1.0;
    std::uint8_t transposed_ = 0;

    bool has_window_ = false;
    int in_popup_ = 0;
    QWidget* client_ = nullptr;  // child: paints what the display shows
    QScrollBar* vbar_ = nullptr; // child
    QScrollBar* hbar_ = nullptr; // child
    std::unique_ptr<frame_tracker> frame_;
};
