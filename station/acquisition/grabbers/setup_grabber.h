// The set-up store of one camera: while the operator adjusts the camera, its frames are laid
// into one still image of the configured height, strip after strip, cyclically, and every
// cut hands out that whole image whatever position is asked for. Called only through the
// camera chain's proxy_grabber (frames on the frame-processing thread, cuts on the
// user-interface thread).
#pragma once

#include "station/acquisition/grabbers/grabber.h"
#include "station/core/images/mem_2D_buf.h"

class setup_grabber : public grabber
{
  public:
    // One strip per 128 configured image lines, at least one; the image starts all 0.
    setup_grabber();
    setup_grabber(const setup_grabber&) = delete;
    setup_grabber& operator=(const setup_grabber&) = delete;

    // Writes only the last position: the image's height.
    void positions(std::uint32_t* first, std::uint32_t* last) override;
    // Every pixel 128; the next strip stays where it was.
    void reset() override;
    // An invalid frame is dropped: it would empty the image.
    void add_frame(const _matrix_2D& frame) override;
    // Always true; the position and the status are ignored.
    bool extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t* status) override;
    std::uint32_t frame_count() override;
    void poll_position() override;
    bool still_available(std::uint32_t position) override;
    bool range_ready(std::uint32_t position, std::int32_t lines) override;
    VTracker* tracker() override;
    void set_ppi(std::uint32_t ppi) override;

    std::uint32_t strips() const { return strips_; }
    std::uint32_t next_strip() const { return next_strip_; }

  private:
    std::uint32_t strips_;
    mem_2D_buf image_;
    std::uint32_t next_strip_ = 0;
};
