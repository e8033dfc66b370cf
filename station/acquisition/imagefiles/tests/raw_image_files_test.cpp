#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/raw_image_files.h"
#include "station/acquisition/imagefiles/tests/image_file_checks.h"

namespace {

// A plain packed image for the view-level functions.
struct plain_image
{
    plain_image(std::uint32_t w, std::uint32_t h) : width(w), height(h), pixels(std::size_t{w} * h)
    {
    }
    gray_view view() { return {pixels.data(), static_cast<std::ptrdiff_t>(width), width, height}; }

    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> pixels;
};

struct transpose_case
{
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    bool mirror;
};

void PrintTo(const transpose_case& c, std::ostream* out)
{
    *out << c.name;
}

class TransposePixelsTest : public testing::TestWithParam<transpose_case>
{
};

// Catches a blocked transpose that loses or misplaces pixels at tile edges, in the eight-row
// gather, or in the rows left over after it, for square, non-square and odd sizes.
TEST_P(TransposePixelsTest, MovesEveryPixelToItsTurnedPlace)
{
    const transpose_case& c = GetParam();
    plain_image source(c.width, c.height);
    for (std::size_t k = 0; k < source.pixels.size(); ++k)
        source.pixels[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    plain_image target(c.height, c.width);
    std::fill(target.pixels.begin(), target.pixels.end(), 0xAA);
    transpose_pixels(source.view(), target.view(), c.mirror);
    for (std::uint32_t r = 0; r < c.height; ++r)
        for (std::uint32_t col = 0; col < c.width; ++col) {
            const std::uint32_t out_column = c.mirror ? c.height - 1 - r : r;
            ASSERT_EQ(target.pixels[std::size_t{col} * c.height + out_column],
                      source.pixels[std::size_t{r} * c.width + col])
                << "row " << r << " column " << col;
        }
}

const transpose_case transpose_cases[] = {
    {"OnePixel", 1, 1, false},
    {"OneRow", 37, 1, false},
    {"OneColumn", 1, 37, false},
    {"Square8", 8, 8, false},
    {"Odd13x7", 13, 7, false},
    {"Odd7x13Mirror", 7, 13, true},
    {"CrossesTiles70x131", 70, 131, false},
    {"CrossesTiles131x70Mirror", 131, 70, true},
    {"StoredImageShape", 512, 72, false},
    {"TileMultiple128x64", 128, 64, false},
};

INSTANTIATE_TEST_SUITE_P(Shapes, TransposePixelsTest, testing::ValuesIn(transpose_cases),
                         [](const testing::TestParamInfo<transpose_case>& info) {
                             return std::string(info.param.name);
                         });

// Catches plain and mirrored turns swapped or off by one, on the smallest telling image.
TEST(TransposePixelsExampleTest, TurnsThreeByTwo)
{
    std::vector<std::uint8_t> source{1, 2, 3, 4, 5, 6};
    std::vector<std::uint8_t> target(6);
    const gray_view from{source.data(), 3, 3, 2};
    const gray_view to{target.data(), 2, 2, 3};
    transpose_pixels(from, to, false);
    EXPECT_EQ(target, (std::vector<std::uint8_t>{1, 4, 2, 5, 3, 6}));
    transpose_pixels(from, to, true);
    EXPECT_EQ(target, (std::vector<std::uint8_t>{4, 1, 5, 2, 6, 3}));
}

class ReadRawPixelsTest : public testing::Test
{
  protected:
    bool read(const std::filesystem::path& path)
    {
        return read_raw_pixels(path, header_, [this](std::uint32_t w, std::uint32_t h) {
            ++sized_;
            image_ = std::make_unique<plain_image>(w, h);
            return image_->view();
        });
    }

    scratch_folder folder_;
    img_file_header header_;
    std::unique_ptr<plain_image> image_;
    int sized_ = 0;
};

// Catches pixels read from the wrong offset or into the wrong place, and the header fields
// not handed back.
TEST_F(ReadRawPixelsTest, ReadsHeaderAndPixels)
{
    const auto pixels = patterned_pixels(512, 40);
    write_raw_file(folder_ / "a.img", img_file_header::make(9, 100, 0, 512, 40), pixels);
    ASSERT_TRUE(read(folder_ / "a.img"));
    EXPECT_EQ(header_.id, 9u);
    EXPECT_EQ(header_.side, 0);
    ASSERT_EQ(image_->width, 512u);
    ASSERT_EQ(image_->height, 40u);
    EXPECT_EQ(image_->pixels, pixels);
}

// Catches a reader that fails a file cut short, or leaves garbage where pixels are missing.
TEST_F(ReadRawPixelsTest, ShortFileLeavesMissingPixelsZero)
{
    auto pixels = patterned_pixels(512, 10);
    pixels.resize(512 * 3 + 100);
    std::replace(pixels.begin(), pixels.end(), std::uint8_t{0}, std::uint8_t{1});
    write_raw_file(folder_ / "short.img", img_file_header::make(1, 0, 1, 512, 10), pixels);
    ASSERT_TRUE(read(folder_ / "short.img"));
    ASSERT_EQ(image_->pixels.size(), 512u * 10);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image_->pixels.begin()));
    EXPECT_TRUE(std::all_of(image_->pixels.begin() + pixels.size(), image_->pixels.end(),
                            [](std::uint8_t v) { return v == 0; }));
}

// Catches a header-only file refused: it stands for an all-black image of the header's size.
TEST_F(ReadRawPixelsTest, HeaderOnlyFileGivesBlackImage)
{
    write_raw_file(folder_ / "empty.img", img_file_header::make(1, 0, 1, 512, 2304), {});
    ASSERT_TRUE(read(folder_ / "empty.img"));
    EXPECT_EQ(image_->height, 2304u);
    EXPECT_TRUE(std::all_of(image_->pixels.begin(), image_->pixels.end(),
                            [](std::uint8_t v) { return v == 0; }));
}

struct bad_file_case
{
    const char* name;
    std::vector<std::uint8_t> bytes;
};

void PrintTo(const bad_file_case& c, std::ostream* out)
{
    *out << c.name;
}

class ReadRawPixelsBadFileTest : public ReadRawPixelsTest,
                                 public testing::WithParamInterface<bad_file_case>
{
};

std::vector<std::uint8_t> header_bytes(std::uint32_t width, std::uint32_t height)
{
    const img_file_header header = img_file_header::make(1, 0, 1, width, height);
    const auto* first = reinterpret_cast<const std::uint8_t*>(&header);
    std::vector<std::uint8_t> bytes(first, first + sizeof header);
    bytes.resize(bytes.size() + 512, 0x55);
    return bytes;
}

// Catches a damaged or foreign file being sized from (or read past) its header: the reader
// answers false and never makes an image.
TEST_P(ReadRawPixelsBadFileTest, RefusesWithoutSizingAnImage)
{
    write_bytes(folder_ / "bad.img", GetParam().bytes);
    EXPECT_FALSE(read(folder_ / "bad.img"));
    EXPECT_EQ(sized_, 0);
}

const bad_file_case bad_file_cases[] = {
    {"Empty", {}},
    {"ShorterThanHeader", std::vector<std::uint8_t>(47, 0)},
    {"ZeroHeight", header_bytes(512, 0)},
    {"TooTall", header_bytes(512, 65501)},
    {"WrongWidth", header_bytes(1024, 100)},
    {"HugeSize", header_bytes(0xFFFFFFFF, 0xFFFFFFFF)},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadRawPixelsBadFileTest, testing::ValuesIn(bad_file_cases),
                         [](const testing::TestParamInfo<bad_file_case>& info) {
                             return std::string(info.param.name);
                         });

// Catches a missing file reported as read.
TEST_F(ReadRawPixelsTest, MissingFileIsNotRead)
{
    EXPECT_FALSE(read(folder_ / "none.img"));
    EXPECT_EQ(sized_, 0);
}

// Catches a sizer failure (no memory for the image) reported as a read.
TEST_F(ReadRawPixelsTest, ImageThatCannotBeMadeIsNotRead)
{
    write_raw_file(folder_ / "a.img", img_file_header::make(1, 0, 1, 512, 4),
                   patterned_pixels(512, 4));
    EXPECT_FALSE(read_raw_pixels(folder_ / "a.img", header_,
                                 [](std::uint32_t, std::uint32_t) { return gray_view{}; }));
}

class WriteJpegPixelsTest : public testing::Test
{
  protected:
    scratch_folder folder_;
};

// Catches a JPEG in the wrong form (colour, progressive, other size) or with pixels that do
// not decode back to the input; `file` and libjpeg are the judges.
TEST_F(WriteJpegPixelsTest, WritesBaselineGreyscaleThatDecodesToInput)
{
    plain_image image(2304, 512);
    image.pixels = patterned_pixels(2304, 512);
    const auto path = folder_ / "a.jpg";
    ASSERT_EQ(write_jpeg_pixels(path, image.view()), 0);
    decoded_image decoded;
    ASSERT_NO_FATAL_FAILURE(check_baseline_greyscale_jpeg(path, 2304, 512, decoded));
    int worst = 0;
    for (std::size_t k = 0; k < image.pixels.size(); ++k)
        worst = std::max(worst, std::abs(int{decoded.pixels[k]} - int{image.pixels[k]}));
    EXPECT_LE(worst, 8);
}

// Catches a failed create reported as written, or a stray file made somewhere else.
TEST_F(WriteJpegPixelsTest, MissingFolderGivesMinusOneAndNoFile)
{
    plain_image image(16, 16);
    const auto path = folder_ / "missing" / "a.jpg";
    EXPECT_EQ(write_jpeg_pixels(path, image.view()), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

// Catches an encoder error ending the process or leaving a partial file: an image libjpeg
// refuses (no rows) fails that one write only.
TEST_F(WriteJpegPixelsTest, EncoderErrorFailsTheWriteAndRemovesTheFile)
{
    plain_image image(16, 0);
    const auto path = folder_ / "a.jpg";
    EXPECT_EQ(write_jpeg_pixels(path, image.view()), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    plain_image good(16, 16);
    EXPECT_EQ(write_jpeg_pixels(path, good.view()), 0);
}

// Runs in a child whose file size limit stands in for a full disk; exits 0 when the write
// failed and left no file.
[[noreturn]] void write_onto_full_disk(const std::filesystem::path& path)
{
    const rlimit limit{20000, 20000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, SIG_IGN);
    plain_image image(2304, 512);
    image.pixels = patterned_pixels(2304, 512);
    const int result = write_jpeg_pixels(path, image.view());
    std::_Exit(result == -1 && !std::filesystem::exists(path) ? 0 : 1);
}

// Catches a full disk reported as a written JPEG, and the partial file left behind.
TEST_F(WriteJpegPixelsTest, FullDiskGivesMinusOneAndNoFile)
{
    EXPECT_EXIT(write_onto_full_disk(folder_ / "a.jpg"), testing::ExitedWithCode(0), "");
}

} // namespace
