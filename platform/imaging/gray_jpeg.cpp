/*
 * Compresses one grey picture with libjpeg into a buffer that libjpeg allocates, then copies it
 * into the caller's vector. encode sets up the compressor and its error handler and cleans up;
 * compress makes the calls in between and turns a fatal error raised there into false.
 */
#include "platform/imaging/gray_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

namespace imaging {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to encode.
struct jump_error_manager
{
    // Must stay the first member: jump_on_error casts the pointer to it back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf back;
};

void jump_on_error(j_common_ptr info)
{
    auto* manager = reinterpret_cast<jump_error_manager*>(info->err);
    std::longjmp(manager->back, 1);
}

struct free_deleter
{
    void operator()(unsigned char* p) const { std::free(p); }
};

// Kept out of encode so that no object with a destructor lives across the setjmp.
bool compress(jpeg_compress_struct& info, jump_error_manager& errors, const std::uint8_t* pixels,
              std::uint32_t width, std::uint32_t height, int quality, unsigned char** buffer,
              unsigned long* size)
{
    // setjmp gives 0 when called and 1 when jump_on_error jumps back here.
    if (setjmp(errors.back) != 0) {
        return false;
    }
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    // Depends on in_color_space, so it follows that; it also resets the quality, so
    // jpeg_set_quality comes after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // size_t keeps the offset of a large picture from wrapping at 32 bits.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t{info.next_scanline} * width);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool gray_jpeg::encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       int quality, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (pixels == nullptr || width == 0 || height == 0) {
        return false;
    }
    jpeg_compress_struct info{};
    jump_error_manager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jump_on_error;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = compress(info, errors, pixels, width, height, quality, &buffer, &size);
    jpeg_destroy_compress(&info);
    // libjpeg leaves its malloc'ed output to the caller; the guard frees it even if assign throws.
    std::unique_ptr<unsigned char, free_deleter> owned(buffer);
    if (ok && buffer != nullptr) {
        out.assign(buffer, buffer + size);
    }
    return ok && !out.empty();
}

} // namespace imaging
