/*
 * Turns a raw file into a PNG held in two plain byte vectors, one as read and one turned. Reading
 * and turning are shared with the JPEG path through read_raw_pixels and transpose_pixels; libpng
 * then gets the turned pixels through a table of row pointers. The file is closed before its mode
 * changes.
 */
#include "station/acquisition/imagefiles/raw_png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include <png.h>

#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/raw_image_files.h"

namespace {

struct file_closer
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using unique_file = std::unique_ptr<std::FILE, file_closer>;

// Writable arrays, because png_text takes its key and text as non-const pointers.
char notice_key[] = "Copyright";
char notice_text[] = "Korvath Rail";

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// write_png_rows.
void on_png_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// A libpng error jumps back here; this frame holds only plain C objects, and the structures
// are destroyed on both ways out.
bool write_png_rows(std::FILE* file, std::uint32_t width, std::uint32_t height, png_bytepp rows)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Both pointers have their final values before this point and are not changed afterwards, so
    // they are still defined after a jump back.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The text has to be attached before png_write_info to be written ahead of the pixels.
    png_text notice{};
    notice.compression = PNG_TEXT_COMPRESSION_NONE;
    notice.key = notice_key;
    notice.text = notice_text;
    png_set_text(png, info, &notice, 1);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& pixels,
               std::uint32_t width, std::uint32_t height)
{
    std::vector<png_bytep> rows(height);
    // The rows are packed, so row k starts at k * width. The cast is needed because
    // png_write_image takes non-const rows, though it only reads them.
    for (std::uint32_t k = 0; k < height; ++k)
        rows[k] = const_cast<png_bytep>(pixels.data() + std::size_t{k} * width);
    unique_file file(std::fopen(path.c_str(), "wbe"));
    if (!file)
        return false;
    bool written = write_png_rows(file.get(), width, height, rows.data());
    // fclose stands first so that the file is closed even after a failed encoding, and before it
    // is removed.
    written = std::fclose(file.release()) == 0 && written;
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return written;
}

} // namespace

bool raw_to_png(const std::filesystem::path& raw_path, const std::filesystem::path& png_path)
{
    std::vector<std::uint8_t> raw;
    img_file_header header;
    const auto sizer = [&raw](std::uint32_t width, std::uint32_t height) {
        // The zeros are what a file shorter than its header claims leaves in the missing pixels.
        raw.assign(std::size_t{width} * height, 0);
        return gray_view{raw.data(), static_cast<std::ptrdiff_t>(width), width, height};
    };
    if (!read_raw_pixels(raw_path, header, sizer))
        return false;
    const gray_view source{raw.data(), static_cast<std::ptrdiff_t>(header.width), header.width,
                           header.height};
    // Same pixel count with the sides exchanged: a raw image 512 wide and 2304 high becomes 2304
    // wide and 512 high, hence height before width in the calls below.
    std::vector<std::uint8_t> turned(raw.size());
    transpose_pixels(source,
                     gray_view{turned.data(), static_cast<std::ptrdiff_t>(header.height),
                               header.height, header.width},
                     false);
    if (!write_png(png_path, turned, header.height, header.width))
        return false;
    std::error_code ignored;
    // Replaces the whole mode with read permission for everyone, once nothing more is to be
    // written.
    std::filesystem::permissions(png_path,
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read,
                                 ignored);
    return true;
}
