// The raw image file reader fed any file: the header check, the pixel read into an image sized
// exactly from the header (so the sanitizer sees any write past it), both quarter turns, and
// the JPEG conversion of small images. A file shorter than its header claims reads with the
// missing pixels 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/raw_image_files.h"
#include "station/core/images/mem_2D_buf.h"

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "raw image reader: %s\n", what);
    std::abort();
}

// Tall images cost tens of milliseconds each in clearing and comparing, and find nothing the
// shorter ones do not (the turn's tiles are 64 lines, its blocks 16): a taller claim gets an
// image the caller could not make, which the reader must refuse without touching it.
constexpr std::uint32_t largest_read = 4096;
constexpr std::uint32_t largest_turned = 2048;
constexpr std::uint32_t largest_converted = 64;

void check_turns(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> plain(pixels.size());
    std::vector<std::uint8_t> mirrored(pixels.size());
    const gray_view source{const_cast<std::uint8_t*>(pixels.data()), std::ptrdiff_t(width), width,
                           height};
    transpose_pixels(source, {plain.data(), std::ptrdiff_t(height), height, width}, false);
    transpose_pixels(source, {mirrored.data(), std::ptrdiff_t(height), height, width}, true);
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t c = 0; c < width; ++c) {
            const std::uint8_t p = pixels[std::size_t(r) * width + c];
            if (plain[std::size_t(c) * height + r] != p)
                fail("a turned pixel is not where the turn puts it");
            if (mirrored[std::size_t(c) * height + (height - 1 - r)] != p)
                fail("a mirrored pixel is not where the turn puts it");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = fuzz::scratch_folder() / "Image_00000001.img";
    fuzz::write_file(path, data, size);

    img_file_header header;
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool refused = false;
    const bool read = read_raw_pixels(path, header, [&](std::uint32_t w, std::uint32_t h) {
        width = w;
        height = h;
        if (h > largest_read) {
            refused = true;
            return gray_view{};
        }
        pixels.assign(std::size_t(w) * h, 0);
        return gray_view{pixels.data(), std::ptrdiff_t(w), w, h};
    });

    img_file_header claimed;
    const bool whole_header = size >= sizeof claimed;
    if (whole_header)
        std::memcpy(&claimed, data, sizeof claimed);
    if (read != (whole_header && claimed.has_valid_size() && !refused))
        fail("accepted a file its header does not allow, or refused one it allows");
    if (refused)
        return 0;

    mem_2D_buf frame;
    std::uint8_t side = 0;
    if (read_raw_frame(path, frame, side) != read)
        fail("the two readers disagree on the file");
    if (!read)
        return 0;
    if (width != claimed.width || height != claimed.height || side != claimed.side)
        fail("the image is not sized from the header");
    const std::size_t stored = std::min<std::size_t>(size - sizeof claimed, pixels.size());
    if (std::memcmp(pixels.data(), data + sizeof claimed, stored) != 0 ||
        std::any_of(pixels.begin() + std::ptrdiff_t(stored), pixels.end(),
                    [](std::uint8_t p) { return p != 0; }))
        fail("the pixels are not the file's, with the missing ones 0");
    if (frame.width() != width || frame.height() != height ||
        std::memcmp(frame.data(), pixels.data(), pixels.size()) != 0)
        fail("the frame reader gave other pixels");

    if (height <= largest_turned)
        check_turns(pixels, width, height);
    if (height <= largest_converted) {
        const std::filesystem::path jpeg = fuzz::scratch_folder() / "Image_00000001.jpg";
        if (!convert_raw_to_jpeg(path, jpeg))
            fail("a readable image was not converted");
        std::error_code ec;
        std::filesystem::remove(jpeg, ec);
    }
    return 0;
}
