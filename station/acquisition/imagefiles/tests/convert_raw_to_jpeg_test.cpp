#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/raw_image_files.h"
#include "station/acquisition/imagefiles/tests/image_file_checks.h"
#include "station/core/images/mem_2D_buf.h"

namespace {

class ConvertRawToJpegTest : public testing::Test
{
  protected:
    std::filesystem::path raw_file(std::uint32_t height, const std::vector<std::uint8_t>& pixels)
    {
        const auto path = folder_ / "5.img";
        write_raw_file(path, img_file_header::make(5, 840, 1, 512, height), pixels);
        return path;
    }

    scratch_folder folder_;
};

// Catches the side byte not handed back, or the image not sized from the header.
TEST_F(ConvertRawToJpegTest, ReadRawFrameFillsImageAndSide)
{
    const auto pixels = patterned_pixels(512, 16);
    const auto path = folder_ / "a.img";
    write_raw_file(path, img_file_header::make(1, 0, 0, 512, 16), pixels);
    mem_2D_buf image;
    image.resize({64, 64});
    std::uint8_t side = 7;
    ASSERT_TRUE(read_raw_frame(path, image, side));
    EXPECT_EQ(side, 0);
    ASSERT_EQ(image.width(), 512u);
    ASSERT_EQ(image.height(), 16u);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image.data()));
}

// Catches a missing file reported as read, or the side changed by a failed read.
TEST_F(ConvertRawToJpegTest, ReadRawFrameOfMissingFileFails)
{
    mem_2D_buf image;
    std::uint8_t side = 7;
    EXPECT_FALSE(read_raw_frame(folder_ / "none.img", image, side));
    EXPECT_EQ(side, 7);
}

// Catches a target not resized to the turned size, or rows and columns swapped the wrong way.
TEST(TransposeImageTest, TurnsIntoTargetOfTurnedSize)
{
    mem_2D_buf source;
    source.resize({3, 2});
    const std::uint8_t values[] = {1, 2, 3, 4, 5, 6};
    std::copy(std::begin(values), std::end(values), source.data());
    mem_2D_buf target;
    target.resize({10, 10});
    transpose_image(source, target, false);
    ASSERT_EQ(target.width(), 2u);
    ASSERT_EQ(target.height(), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(target.data(), target.data() + 6),
              (std::vector<std::uint8_t>{1, 4, 2, 5, 3, 6}));
    transpose_image(source, target, true);
    EXPECT_EQ(std::vector<std::uint8_t>(target.data(), target.data() + 6),
              (std::vector<std::uint8_t>{4, 1, 5, 2, 6, 3}));
}

// Catches a stored image converted without the turn, turned the wrong way, or in the wrong
// JPEG form: a 512 x 2304 file gives a 2304 x 512 baseline greyscale JPEG whose column k is
// line k of the file.
TEST_F(ConvertRawToJpegTest, StoredImageBecomesTurnedBaselineGreyscaleJpeg)
{
    const auto pixels = patterned_pixels(512, 2304);
    const auto jpeg = folder_ / "5.jpg";
    ASSERT_TRUE(convert_raw_to_jpeg(raw_file(2304, pixels), jpeg));
    decoded_image decoded;
    ASSERT_NO_FATAL_FAILURE(check_baseline_greyscale_jpeg(jpeg, 2304, 512, decoded));
    int worst = 0;
    for (std::uint32_t line = 0; line < 2304; ++line)
        for (std::uint32_t c = 0; c < 512; ++c)
            worst = std::max(worst, std::abs(int{decoded.at(c, line)} -
                                             int{pixels[std::size_t{line} * 512 + c]}));
    EXPECT_LE(worst, 8);
}

// Catches a header-only file refused: it converts to an all-black JPEG of the header's size.
TEST_F(ConvertRawToJpegTest, HeaderOnlyFileGivesBlackJpeg)
{
    const auto jpeg = folder_ / "5.jpg";
    ASSERT_TRUE(convert_raw_to_jpeg(raw_file(2304, {}), jpeg));
    const decoded_image decoded = decode_jpeg(jpeg);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 2304u);
    EXPECT_EQ(decoded.height, 512u);
    EXPECT_LE(*std::max_element(decoded.pixels.begin(), decoded.pixels.end()), 1);
}

// Catches a conversion that reports success, or leaves a file, when the JPEG folder is gone.
TEST_F(ConvertRawToJpegTest, MissingJpegFolderFailsWithoutFile)
{
    const auto jpeg = folder_ / "gone" / "5.jpg";
    EXPECT_FALSE(convert_raw_to_jpeg(raw_file(8, patterned_pixels(512, 8)), jpeg));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "gone"));
    EXPECT_EQ(write_jpeg_gray(jpeg, mem_2D_buf{}), -1);
}

// Catches a JPEG made from a missing raw file or from one whose header is not a stored
// image's.
TEST_F(ConvertRawToJpegTest, UnreadableRawFileMakesNoJpeg)
{
    const auto jpeg = folder_ / "5.jpg";
    EXPECT_FALSE(convert_raw_to_jpeg(folder_ / "none.img", jpeg));
    EXPECT_FALSE(std::filesystem::exists(jpeg));
    const auto bad = folder_ / "bad.img";
    write_raw_file(bad, img_file_header::make(5, 0, 1, 512, 0), patterned_pixels(512, 2));
    EXPECT_FALSE(convert_raw_to_jpeg(bad, jpeg));
    EXPECT_FALSE(std::filesystem::exists(jpeg));
}

} // namespace
