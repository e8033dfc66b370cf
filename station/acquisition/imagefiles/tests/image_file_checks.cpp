/*
 * Builds raw image files for tests and turns finished JPEG and PNG files back into pixels.
 * Failures in decoding are returned, not thrown: a decoded_image keeps ok false until its decoder
 * has finished. The JPEG check first matches the text of the `file` tool, then decodes through
 * libjpeg, and is the one place here where results become gtest failures.
 */
#include "station/acquisition/imagefiles/tests/image_file_checks.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

namespace {

struct file_closer
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using unique_file = std::unique_ptr<std::FILE, file_closer>;

// The manager must stay the first member: libjpeg hands back only a pointer to it, which
// on_jpeg_error casts to the whole struct to reach jump.
struct jpeg_failure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return to it, hence the jump back into decompress.
void on_jpeg_error(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<jpeg_failure*>(info->err)->jump, 1);
}

bool decompress(std::FILE* file, decoded_image& out)
{
    jpeg_decompress_struct info{};
    jpeg_failure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_jpeg_error;
    // Set before the first libjpeg call that can fail, since a jump needs a live target. After a
    // failure out may already hold a size and some rows.
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    out.progressive = jpeg_has_multiple_scans(&info);
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    out.components = info.output_components;
    out.pixels.resize(std::size_t{out.width} * out.height * out.components);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which moves the row pointer and ends the
        // loop.
        JSAMPROW row =
            out.pixels.data() + std::size_t{info.output_scanline} * out.width * out.components;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

// Each ramp adds at most 127, so the sum fits a byte: the last pixel of 512 x 16 is 127 + 127 =
// 254. The max keeps a single row or column from dividing by zero.
std::vector<std::uint8_t> patterned_pixels(std::uint32_t width, std::uint32_t height)
{
    // Smooth ramps survive JPEG's quantisation well enough to compare within a tolerance.
    std::vector<std::uint8_t> pixels(std::size_t{width} * height);
    for (std::uint32_t r = 0; r < height; ++r)
        for (std::uint32_t c = 0; c < width; ++c)
            pixels[std::size_t{r} * width + c] = static_cast<std::uint8_t>(
                (r * 255 / std::max(1u, height - 1) / 2) + (c * 255 / std::max(1u, width - 1) / 2));
    return pixels;
}

void write_raw_file(const std::filesystem::path& path, const img_file_header& header,
                    const std::vector<std::uint8_t>& pixels)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size()));
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

decoded_image decode_jpeg(const std::filesystem::path& path)
{
    decoded_image out;
    unique_file file(std::fopen(path.c_str(), "rbe"));
    if (file)
        out.ok = decompress(file.get(), out);
    return out;
}

decoded_image decode_png(const std::filesystem::path& path)
{
    decoded_image out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    // Read before format is overwritten, so components tells the channels of the file while the
    // pixels arrive as one grey byte each.
    out.components = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    image.format = PNG_FORMAT_GRAY;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return out;
}

// With -b the tool leaves out the path, so a folder name cannot satisfy a search in the answer. If
// the pipe cannot be opened the result is empty.
std::string file_tool_says(const std::filesystem::path& path)
{
    const std::string command = "file -b '" + path.string() + "'";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string said;
    if (!pipe)
        return said;
    std::array<char, 256> chunk;
    while (std::fgets(chunk.data(), chunk.size(), pipe.get()))
        said += chunk.data();
    return said;
}

// A failed ASSERT returns from this function only, so callers must check for a fatal failure
// before indexing decoded.
void check_baseline_greyscale_jpeg(const std::filesystem::path& path, std::uint32_t width,
                                   std::uint32_t height, decoded_image& decoded)
{
    const std::string said = file_tool_says(path);
    EXPECT_NE(said.find("JPEG image data"), std::string::npos) << said;
    EXPECT_NE(said.find("baseline"), std::string::npos) << said;
    EXPECT_NE(said.find(std::to_string(width) + "x" + std::to_string(height)), std::string::npos)
        << said;
    EXPECT_NE(said.find("components 1"), std::string::npos) << said;
    decoded = decode_jpeg(path);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.components, 1);
    EXPECT_FALSE(decoded.progressive);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
}
