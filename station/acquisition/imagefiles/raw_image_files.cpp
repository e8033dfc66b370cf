/*
 * Makes a JPEG from a stored raw file in three steps: header and pixels are read, the image is
 * turned by a quarter, and libjpeg encodes the result row by row. The work is done on gray_view,
 * which only borrows pixels; the mem_2D_buf functions size their buffers first and then pass views
 * on. The caller's sizer supplies the memory for a read, after the header has passed its check.
 */
#include "station/acquisition/imagefiles/raw_image_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <jpeglib.h>

#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/core/images/mem_2D_buf.h"

namespace {

struct file_closer
{
    // Drops the result of fclose, which is enough for reading and early exits; the write path
    // releases the file and closes it itself to see that result.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using unique_file = std::unique_ptr<std::FILE, file_closer>;

// Tiles keep the source rows and the target rows of one pass in the cache; inside a tile,
// 16 x 16 blocks are turned in registers where the processor allows it, the rest pixel by pixel.
constexpr std::uint32_t tile_rows = 64;
constexpr std::uint32_t tile_columns = 64;
// Both tile sides are multiples of this, so a full 64 x 64 tile splits into 4 x 4 blocks with
// nothing left over.
constexpr std::uint32_t block = 16;

// Handles source rows r0 to r1 - 1 and columns c0 to c1 - 1; an empty range does nothing. With
// mirror the rows 1 2 3 and 4 5 6 become 4 1, 5 2 and 6 3, as row 0 of two goes to column 1.
void transpose_pixel_by_pixel(const gray_view& source, const gray_view& target, bool mirror,
                              std::uint32_t r0, std::uint32_t r1, std::uint32_t c0,
                              std::uint32_t c1)
{
    for (std::uint32_t r = r0; r < r1; ++r) {
        const std::uint8_t* in = source.row(r);
        const std::uint32_t out_column = mirror ? source.height - 1 - r : r;
        for (std::uint32_t c = c0; c < c1; ++c)
            target.row(c)[out_column] = in[c];
    }
}

#if defined(__SSE2__)
// Four rounds of interleaving turn 16 rows of 16 bytes into 16 columns.
void transpose_block(const gray_view& source, const gray_view& target, std::uint32_t r,
                     std::uint32_t c)
{
    __m128i a[block];
    __m128i b[block];
    for (std::uint32_t k = 0; k < block; ++k)
        a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.row(r + k) + c));
    // Pairs neighbouring rows: b[0] holds columns 0 to 7 of rows 0 and 1, b[1] their columns 8 to
    // 15.
    for (std::uint32_t k = 0; k < block; k += 2) {
        b[k] = _mm_unpacklo_epi8(a[k], a[k + 1]);
        b[k + 1] = _mm_unpackhi_epi8(a[k], a[k + 1]);
    }
    // Joins pairs into groups of four rows, four columns to a register: a[0] holds columns 0 to 3
    // of rows 0 to 3, a[3] columns 12 to 15.
    for (std::uint32_t k = 0; k < block; k += 4) {
        a[k] = _mm_unpacklo_epi16(b[k], b[k + 2]);
        a[k + 1] = _mm_unpackhi_epi16(b[k], b[k + 2]);
        a[k + 2] = _mm_unpacklo_epi16(b[k + 1], b[k + 3]);
        a[k + 3] = _mm_unpackhi_epi16(b[k + 1], b[k + 3]);
    }
    // Joins groups of four into eight rows, two columns to a register: b[0] holds columns 0 and 1
    // of rows 0 to 7, b[8] the same columns of rows 8 to 15.
    for (std::uint32_t k = 0; k < block; k += 8)
        for (std::uint32_t j = 0; j < 4; ++j) {
            b[k + 2 * j] = _mm_unpacklo_epi32(a[k + j], a[k + j + 4]);
            b[k + 2 * j + 1] = _mm_unpackhi_epi32(a[k + j], a[k + j + 4]);
        }
    // Joins the upper and lower eight rows, so low is the whole source column 2j and high column
    // 2j + 1; each is stored as 16 bytes of one target row, starting at column r.
    for (std::uint32_t j = 0; j < 8; ++j) {
        const __m128i low = _mm_unpacklo_epi64(b[j], b[j + 8]);
        const __m128i high = _mm_unpackhi_epi64(b[j], b[j + 8]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target.row(c + 2 * j) + r), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target.row(c + 2 * j + 1) + r), high);
    }
}
#endif

void transpose_tile(const gray_view& source, const gray_view& target, bool mirror, std::uint32_t r0,
                    std::uint32_t r1, std::uint32_t c0, std::uint32_t c1)
{
    // Everything before r_end and c_end is done in blocks. Left at the start values, as with
    // mirror, they send the whole tile through the second call below.
    std::uint32_t r_end = r0;
    std::uint32_t c_end = c0;
#if defined(__SSE2__)
    if (!mirror) {
        // Rounds down to whole blocks: a last tile with rows 64 to 99 gives 64 + 36 / 16 * 16 =
        // 96, leaving rows 96 to 99 over.
        r_end = r0 + (r1 - r0) / block * block;
        c_end = c0 + (c1 - c0) / block * block;
        for (std::uint32_t r = r0; r < r_end; r += block)
            for (std::uint32_t c = c0; c < c_end; c += block)
                transpose_block(source, target, r, c);
    }
#endif
    // The first call covers the strip to the right of the blocks, the second the full-width rows
    // below them, so no pixel is missed or done twice.
    transpose_pixel_by_pixel(source, target, mirror, r0, r_end, c_end, c1);
    transpose_pixel_by_pixel(source, target, mirror, r_end, r1, c0, c1);
}

// A library error ends the one write: control jumps back into compress_rows, which holds only
// plain C objects, so nothing with a destructor is skipped by the jump.
struct jpeg_failure
{
    // Must stay the first member: on_jpeg_error gets a pointer to it and casts that to the whole
    // jpeg_failure.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg does not expect this handler to return; its default version would end the process.
void on_jpeg_error(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<jpeg_failure*>(info->err)->jump, 1);
}

// Warnings and traces are not shown: a failed conversion only leaves no file.
void on_jpeg_message(j_common_ptr) {}

bool compress_rows(std::FILE* file, const gray_view& image)
{
    jpeg_compress_struct info{};
    jpeg_failure failure{};
    // Fills in the default handlers, so the two replacements have to follow it. All must be in
    // place before jpeg_create_compress, which can already report an error.
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_jpeg_error;
    failure.manager.output_message = on_jpeg_message;
    // Set before the first call that can fail; info starts zeroed, so destroying it is valid even
    // if its creation did not finish.
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = image.width;
    info.image_height = image.height;
    // The component count and colour space must be known before jpeg_set_defaults, which derives
    // the other settings from them.
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    // TRUE keeps the quantisation values within 8 bits, as baseline JPEG requires.
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The library advances next_scanline with each row written, which is what ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = image.row(info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The view copies the pointer and the sizes, so take it only after the buffer's last resize.
gray_view view_of(const mem_2D_buf& image)
{
    return {image.data(), static_cast<std::ptrdiff_t>(image.pitch()), image.width(),
            image.height()};
}

} // namespace

bool read_raw_frame(const std::filesystem::path& path, mem_2D_buf& image, std::uint8_t& side)
{
    img_file_header header;
    // A failed resize gives a view without data, which read_raw_pixels answers with false.
    const auto sizer = [&image](std::uint32_t width, std::uint32_t height) {
        if (!image.resize({width, height}))
            return gray_view{};
        return view_of(image);
    };
    if (!read_raw_pixels(path, header, sizer))
        return false;
    // Set only after a complete success, so a failed read leaves the caller's value alone, though
    // image may already have been resized.
    side = header.side;
    return true;
}

void transpose_image(const mem_2D_buf& source, mem_2D_buf& target, bool mirror)
{
    if (!target.resize({source.height(), source.width()}))
        return;
    transpose_pixels(view_of(source), view_of(target), mirror);
}

int write_jpeg_gray(const std::filesystem::path& path, const mem_2D_buf& image)
{
    return write_jpeg_pixels(path, view_of(image));
}

bool convert_raw_to_jpeg(const std::filesystem::path& raw_path,
                         const std::filesystem::path& jpeg_path)
{
    // Each converting thread keeps its two images: fresh 1.2 MB buffers for every file would
    // cost the page faults of 2.4 MB per conversion, about a sixth of the encoder's time.
    thread_local mem_2D_buf raw;
    thread_local mem_2D_buf turned;
    std::uint8_t side = 0;
    // The thread's buffers may still hold the previous file's image, so a failed read must leave
    // before anything is encoded.
    if (!read_raw_frame(raw_path, raw, side))
        return false;
    transpose_image(raw, turned, false);
    return write_jpeg_gray(jpeg_path, turned) == 0;
}

bool read_raw_pixels(const std::filesystem::path& path, img_file_header& header,
                     const raw_image_sizer& sizer)
{
    unique_file file(std::fopen(path.c_str(), "rbe"));
    if (!file)
        return false;
    header = img_file_header{};
    if (std::fread(&header, sizeof header, 1, file.get()) != 1)
        return false;
    // Comes before the sizer, so no memory is requested for a size outside the limits. On this
    // failure header keeps the rejected values.
    if (!header.has_valid_size())
        return false;
    const gray_view image = sizer(header.width, header.height);
    // One read fills the image, so its rows must be packed.
    if (!image.data || image.pitch != static_cast<std::ptrdiff_t>(image.width))
        return false;
    // The count is not checked, since a short file is accepted: a 512 x 16 header claims 8192
    // bytes, and with 5000 present the last 3192 keep the sizer's zeros. Only a real read error
    // gives false.
    std::fread(image.data, 1, header.pixel_bytes(), file.get());
    return !std::ferror(file.get());
}

void transpose_pixels(const gray_view& source, const gray_view& target, bool mirror)
{
    // A 512 x 2304 image takes 36 x 8 tiles; std::min cuts the last ones to the image's edge.
    // Source and target must not share pixels.
    for (std::uint32_t r0 = 0; r0 < source.height; r0 += tile_rows) {
        const std::uint32_t r1 = std::min(source.height, r0 + tile_rows);
        for (std::uint32_t c0 = 0; c0 < source.width; c0 += tile_columns) {
            const std::uint32_t c1 = std::min(source.width, c0 + tile_columns);
            transpose_tile(source, target, mirror, r0, r1, c0, c1);
        }
    }
}

int write_jpeg_pixels(const std::filesystem::path& path, const gray_view& image)
{
    unique_file file(std::fopen(path.c_str(), "wbe"));
    if (!file)
        return -1;
    // Whatever the encoder answers, the close below still runs, because fclose stands first in its
    // condition; both must succeed.
    bool written = compress_rows(file.get(), image);
    // A full disk may only show when the last buffered bytes go out.
    written = std::fclose(file.release()) == 0 && written;
    if (written)
        return 0;
    // A failed removal does not change the answer, which is -1 either way.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return -1;
}
