// A cheap handle on a shared 2-D image: copies share one mem_2D_buf until one of them writes
// (copy on write), and the last handle deletes it. The handle holds no data; its address is its
// key in the process-wide image-buffer registry, whose lock every operation holds (including
// the image's own copy, resize or fill), so handles may be used on any thread.
#pragma once

#include <cstdint>

#include "station/core/globals/locked_global.h"
#include "station/core/images/_matrix_2D.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/proxy_registry.h"
#include "station/core/images/size_2D.h"

// The process-wide image-buffer registry; the program declares one, tests their own.
using image_buffer_registry = locked_global<proxy_registry<mem_2D_buf>>;

class mem_buf_proxy : public _matrix_2D
{
  public:
    mem_buf_proxy();
    mem_buf_proxy(const mem_buf_proxy& other);
    mem_buf_proxy& operator=(const mem_buf_proxy& other);
    ~mem_buf_proxy() override;

    bool valid() const override;
    std::int64_t pitch() const override;
    // The shared pixels: valid only until this handle's next write or its destruction, and
    // writing through them changes what every sharer sees.
    std::uint8_t* data() const override;
    std::uint32_t width() const override;
    std::uint32_t height() const override;
    void fill(std::uint8_t value) override;

    // False when the image's storage cannot be obtained (the image is then empty).
    bool resize(size_2D size);
    // Takes the other image's pixels as mem_2D_buf::assign does; nothing for this very handle.
    void copy_from(const _matrix_2D& other);

  private:
    template <class R, class F> R read(R none, F f) const;
};
