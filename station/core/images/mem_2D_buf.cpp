/*
 * Keeps an image as packed rows in one heap block and copies, pastes or combines other images into
 * it. Size, valid flag and storage are separate state: an emptied image can still hold its block,
 * and resize, the one place that allocates, reuses it when the new area fits. Copies may resize,
 * clear or empty the image, while a plain paste writes into the pixels that are there. Both choose
 * source rows with row_step and pass them, clipped to the common width, to copy_rows.
 */
#include "station/core/images/mem_2D_buf.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "station/core/texts/message_sink.h"
#include "station/core/texts/string_source.h"

namespace {

// String numbers of the one operator message the image buffers give, and of its caption.
constexpr std::uint32_t storage_failed_text = 142;
constexpr std::uint32_t storage_failed_caption = 121;

// Pixel storage that could not be obtained is told to the operator, from whichever thread
// resized.
void storage_failed()
{
    message_sink::report(message_sink::kind::error, string_source::get(storage_failed_text),
                         string_source::get(storage_failed_caption));
}

std::uint64_t area(std::uint32_t w, std::uint32_t h)
{
    // Widened before multiplying: in 32 bits 65536 x 65536 would wrap to 0 and seem to fit any
    // block.
    return static_cast<std::uint64_t>(w) * h;
}

// How many source rows one destination row stands for: a taller source is sampled every
// step-th row. Only called with rows in the destination.
std::uint32_t row_step(std::uint32_t sh, std::uint32_t dh)
{
    // Whole-number division: 1000 rows into 300 give step 3, so rows 0, 3 and so on up to 897 are
    // used and the rest are left out. A shorter source gives 1 and is not stretched.
    return sh >= dh ? sh / dh : 1;
}

std::uint8_t* row_at(std::uint8_t* base, std::int64_t pitch, std::int64_t row)
{
    return base + row * pitch;
}

// Copies n rows of w bytes; rows that lie back to back on both sides go in one copy.
void copy_rows(std::uint8_t* dst, std::int64_t dst_pitch, const std::uint8_t* src,
               std::int64_t src_pitch, std::uint32_t w, std::int64_t n)
{
    // A negative n can come from paste_at_row when the strip lies wholly above the image. The
    // pointer test skips a copy onto itself, since memcpy must not be given overlapping ranges.
    if (n <= 0 || w == 0 || dst == src)
        return;
    if (dst_pitch == w && src_pitch == w) {
        std::memcpy(dst, src, static_cast<std::size_t>(n) * w);
        return;
    }
    for (std::int64_t i = 0; i < n; ++i)
        std::memcpy(dst + i * dst_pitch, src + i * src_pitch, w);
}

} // namespace

mem_2D_buf::mem_2D_buf(const mem_2D_buf& other) : _2D_buf()
{
    copy_exactly(other);
}

mem_2D_buf& mem_2D_buf::operator=(const mem_2D_buf& other)
{
    if (this == &other)
        return *this;
    const size_2D own = size();
    if (own.width == 0 || own.height == 0 || own == other.size()) {
        copy_exactly(other);
        return *this;
    }
    // The bytes run on regardless of rows: a 3 x 2 source in a 4 x 2 target fills 6 of 8 bytes, so
    // row 0 ends with the first pixel of the source's second row.
    std::memset(storage_.get(), 0, pixel_count());
    if (other.valid() && other.data())
        std::memcpy(storage_.get(), other.data(), std::min(pixel_count(), other.pixel_count()));
    return *this;
}

void mem_2D_buf::copy_exactly(const mem_2D_buf& other)
{
    if (!other.valid()) {
        reset();
        return;
    }
    if (resize(other.size()) && pixel_count() != 0)
        std::memcpy(storage_.get(), other.data(), pixel_count());
}

std::uint64_t mem_2D_buf::pixel_count() const
{
    return area(size().width, size().height);
}

bool mem_2D_buf::resize(size_2D new_size)
{
    reset();
    const std::uint64_t needed = area(new_size.width, new_size.height);
    // Areas are compared, not sides: a block made for 100 x 50 also serves 50 x 100.
    if (needed > area(alloc_width_, alloc_height_)) {
        // The old block goes before the new one is requested, so the two are not held together; a
        // failure therefore leaves the image empty and without storage.
        release();
        // A count that size_t cannot hold skips the allocation, leaves storage_ null and so takes
        // the failure path below.
        if (needed <= SIZE_MAX)
            storage_.reset(new (std::nothrow) std::uint8_t[needed]);
        if (!storage_) {
            storage_failed();
            return false;
        }
        alloc_width_ = new_size.width;
        alloc_height_ = new_size.height;
    }
    if (needed != 0)
        std::memset(storage_.get(), 0, needed);
    size() = new_size;
    // A size with a zero side also ends up valid, though without pixels, so fill tests the pixel
    // count as well as the flag.
    set_valid(true);
    return true;
}

void mem_2D_buf::reset()
{
    size() = size_2D{};
    set_valid(false);
}

void mem_2D_buf::release()
{
    reset();
    alloc_width_ = 0;
    alloc_height_ = 0;
    storage_.reset();
}

void mem_2D_buf::fill(std::uint8_t value)
{
    if (valid() && pixel_count() != 0)
        std::memset(storage_.get(), value, pixel_count());
}

void mem_2D_buf::fill_row(std::uint32_t row, std::uint8_t value)
{
    if (valid() && row < height())
        std::memset(row_at(storage_.get(), pitch(), row), value, width());
}

void mem_2D_buf::copy_from(const _matrix_2D& src)
{
    if (!src.valid()) {
        reset();
        return;
    }
    const size_2D source{src.width(), src.height()};
    size_2D dest = size();
    // Equal sizes need no clearing, as every pixel is overwritten. Otherwise a non-empty image is
    // resized to its own size, which reuses the block and zeroes whatever the source does not
    // reach.
    if (!(source == dest)) {
        if (dest.width == 0 || dest.height == 0)
            dest = source;
        resize(dest);
    }
    // Also 0 after a failed resize, which ends the copy here.
    const std::uint32_t dh = height();
    if (dh == 0)
        return;
    const std::uint32_t step = row_step(source.height, dh);
    const std::int64_t n = std::min<std::int64_t>(dh, source.height / step);
    copy_rows(storage_.get(), pitch(), src.data(), src.pitch() * step,
              std::min(source.width, width()), n);
}

void mem_2D_buf::assign(const _matrix_2D& src)
{
    if (&src != this)
        copy_from(src);
}

void mem_2D_buf::paste(const _matrix_2D& src, bool clear)
{
    if (!valid() || !src.valid())
        return;
    if (clear)
        fill(0);
    const std::uint32_t dh = height();
    if (dh == 0)
        return;
    const std::uint32_t step = row_step(src.height(), dh);
    const std::int64_t n = std::min<std::int64_t>(dh, src.height() / step);
    copy_rows(storage_.get(), pitch(), src.data(), src.pitch() * step,
              std::min(src.width(), width()), n);
}

void mem_2D_buf::paste_or_copy(const _matrix_2D& src, bool clear)
{
    if (valid() && src.valid())
        paste(src, clear);
    else
        copy_from(src);
}

void mem_2D_buf::paste_if_fits(const _matrix_2D& src, bool clear)
{
    // A source that does not fit leaves a non-empty image at its own size all the same: copy_from
    // clears it, whatever the clear argument says, and samples or cuts the source.
    if (width() >= src.width() && height() >= src.height())
        paste_or_copy(src, clear);
    else
        copy_from(src);
}

void mem_2D_buf::paste_at_row(const _matrix_2D& src, std::int32_t row)
{
    if (!src.valid()) {
        reset();
        return;
    }
    if (row == 0) {
        paste_or_copy(src, false);
        return;
    }
    const std::int64_t dh = height();
    const std::int64_t sh = src.height();
    if (dh == 0 || row >= dh || row + sh <= 0)
        return;
    const std::int64_t step = row_step(src.height(), height());
    std::int64_t dest_row = row;
    std::int64_t src_row = 0;
    std::int64_t n = std::min(dh - row, sh / step);
    // The cut is counted in destination rows, hence the factor step. With 300 source rows, 100
    // here and row -10, step is 3: copying starts at source row 30 and n is 270 / 3 = 90.
    if (row < 0) {
        dest_row = 0;
        src_row = -static_cast<std::int64_t>(row) * step;
        n = std::min(dh, (sh + row * step) / step);
    }
    copy_rows(row_at(storage_.get(), pitch(), dest_row), pitch(),
              row_at(src.data(), src.pitch(), src_row), src.pitch() * step,
              std::min(width(), src.width()), n);
}

template <typename Op> void mem_2D_buf::combine(const _matrix_2D& other, Op op)
{
    if (!valid() || !other.valid())
        return;
    // Only the common top-left rectangle changes; pixels outside it keep their values.
    const std::uint32_t w = std::min(width(), other.width());
    const std::uint32_t h = std::min(height(), other.height());
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* d = row_at(storage_.get(), pitch(), y);
        const std::uint8_t* s = row_at(other.data(), other.pitch(), y);
        for (std::uint32_t x = 0; x < w; ++x)
            d[x] = op(d[x], s[x]);
    }
}

void mem_2D_buf::and_with(const _matrix_2D& other)
{
    combine(other, [](std::uint8_t d, std::uint8_t s) { return std::uint8_t(d & s); });
}

void mem_2D_buf::or_with(const _matrix_2D& other)
{
    combine(other, [](std::uint8_t d, std::uint8_t s) { return std::uint8_t(d | s); });
}

void mem_2D_buf::xor_with(const _matrix_2D& other)
{
    combine(other, [](std::uint8_t d, std::uint8_t s) { return std::uint8_t(d ^ s); });
}

void mem_2D_buf::shift_with(const _matrix_2D& other)
{
    // A shift that pushes every bit out (or sets them all) falls back to shifting the other way.
    combine(other, [](std::uint8_t d, std::uint8_t s) {
        // This image's pixel is the shift count and the other's is the value shifted. The
        // remainder keeps the count below 32, as a wider shift of a 32-bit value is undefined. For
        // d = 2 and s = 192, the left shift gives 768, whose low byte is 0, so the result is 192
        // >> 2 = 48.
        const unsigned by = d % 32u;
        auto t = static_cast<std::uint8_t>(static_cast<std::uint32_t>(s) << by);
        if (t == 0 || t == 255)
            t = static_cast<std::uint8_t>(static_cast<std::uint32_t>(s) >> by);
        return t;
    });
}
