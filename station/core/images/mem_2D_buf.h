// An 8-bit image in heap storage of its own, with packed rows. Not locked: an image belongs to
// one thread at a time, or is shared through mem_buf_proxy.
#pragma once

#include <cstdint>
#include <memory>

#include "station/core/images/_2D_buf.h"

class mem_2D_buf : public _2D_buf
{
  public:
    mem_2D_buf() = default;
    mem_2D_buf(const mem_2D_buf& other);
    // An empty target, or one of the source's size, becomes an exact copy; a target of another
    // non-zero size keeps its size, is cleared and takes the source's bytes in order.
    mem_2D_buf& operator=(const mem_2D_buf& other);
    ~mem_2D_buf() override = default;

    std::int64_t pitch() const override { return size().width; }
    std::uint8_t* data() const override { return storage_.get(); }
    void fill(std::uint8_t value) override;

    // Clears the image to the new size; storage is obtained only when the size needs more than
    // is held. False (image empty, operator told) when the storage cannot be obtained.
    bool resize(size_2D new_size);
    // Empty, storage kept for reuse.
    void reset();
    // Empty, storage freed.
    void release();
    void fill_row(std::uint32_t row, std::uint8_t value);

    // An empty image takes the source's size; a non-empty one keeps its own and receives every
    // step-th source row when the source is taller. An invalid source empties this image.
    void copy_from(const _matrix_2D& src);
    // copy_from, except that copying this image onto itself does nothing.
    void assign(const _matrix_2D& src);
    // Keeps this size; copies the common width of every step-th source row from the top.
    void paste(const _matrix_2D& src, bool clear);
    void paste_or_copy(const _matrix_2D& src, bool clear);
    void paste_if_fits(const _matrix_2D& src, bool clear);
    // Lays a strip into this image with its row 0 at row (negative: its top rows are cut off).
    // Never clears or resizes, except that row 0 behaves as paste_or_copy.
    void paste_at_row(const _matrix_2D& src, std::int32_t row);

    void and_with(const _matrix_2D& other);
    void or_with(const _matrix_2D& other);
    void xor_with(const _matrix_2D& other);
    void shift_with(const _matrix_2D& other);

    std::uint32_t allocated_width() const { return alloc_width_; }
    std::uint32_t allocated_height() const { return alloc_height_; }

  private:
    std::uint64_t pixel_count() const;
    void copy_exactly(const mem_2D_buf& other);
    template <typename Op> void combine(const _matrix_2D& other, Op op);

    std::uint32_t alloc_width_ = 0;
    std::uint32_t alloc_height_ = 0;
    std::unique_ptr<std::uint8_t[]> storage_;
};
