#include <string>

#include <gtest/gtest.h>

#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/raw_png_writer.h"
#include "station/acquisition/imagefiles/tests/image_file_checks.h"

namespace {

class RawToPngTest : public testing::Test
{
  protected:
    scratch_folder folder_;
};

// Catches a PNG that libpng refuses (the version string of another libpng), one not turned
// like the JPEG copy, one in the wrong form, or one left writable.
TEST_F(RawToPngTest, WritesTurnedGreyscaleReadOnlyPng)
{
    const auto pixels = patterned_pixels(512, 300);
    write_raw_file(folder_ / "a.img", img_file_header::make(3, 0, 1, 512, 300), pixels);
    const auto png = folder_ / "a.png";
    ASSERT_TRUE(raw_to_png(folder_ / "a.img", png));
    const std::string said = file_tool_says(png);
    EXPECT_NE(said.find("PNG image data, 300 x 512, 8-bit grayscale, non-interlaced"),
              std::string::npos)
        << said;
    const decoded_image decoded = decode_png(png);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.components, 1);
    ASSERT_EQ(decoded.width, 300u);
    ASSERT_EQ(decoded.height, 512u);
    for (std::uint32_t line = 0; line < 300; ++line)
        for (std::uint32_t c = 0; c < 512; ++c)
            ASSERT_EQ(decoded.at(c, line), pixels[std::size_t{line} * 512 + c]);
    const auto perms = std::filesystem::status(png).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
}

// Catches a PNG made from a raw file that could not be read.
TEST_F(RawToPngTest, UnreadableRawFileMakesNoPng)
{
    write_bytes(folder_ / "bad.img", std::vector<std::uint8_t>(20, 0));
    EXPECT_FALSE(raw_to_png(folder_ / "bad.img", folder_ / "bad.png"));
    EXPECT_FALSE(raw_to_png(folder_ / "none.img", folder_ / "none.png"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "bad.png"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "none.png"));
}

// Catches a failed create reported as success.
TEST_F(RawToPngTest, MissingFolderGivesFalse)
{
    write_raw_file(folder_ / "a.img", img_file_header::make(3, 0, 1, 512, 8),
                   patterned_pixels(512, 8));
    EXPECT_FALSE(raw_to_png(folder_ / "a.img", folder_ / "missing" / "a.png"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

} // namespace
