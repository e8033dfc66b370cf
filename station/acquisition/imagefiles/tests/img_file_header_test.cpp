#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "station/acquisition/imagefiles/img_file_header.h"

namespace {

// Catches a field out of place or a byte order or padding change: readers of stored files
// (the host's tools, the display) rely on these exact bytes.
TEST(ImgFileHeaderTest, LaysOutFieldsAsStoredFilesHaveThem)
{
    const img_file_header header = img_file_header::make(5, 840, 1, 512, 2304);
    std::array<std::uint8_t, 48> bytes;
    std::memcpy(bytes.data(), &header, bytes.size());
    std::array<std::uint8_t, 48> expected{0x05, 0x00, 0x00, 0x00, 0x48, 0x03, 0x00, 0x00, 0x01,
                                          0x00, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00};
    EXPECT_EQ(bytes, expected);
}

// Catches a negative start position written other than as two's complement.
TEST(ImgFileHeaderTest, StoresNegativeStartPositionAsTwosComplement)
{
    const img_file_header header = img_file_header::make(1, -2, 0, 512, 1);
    std::array<std::uint8_t, 4> bytes;
    std::memcpy(bytes.data(), reinterpret_cast<const std::uint8_t*>(&header) + 4, 4);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0xFE, 0xFF, 0xFF, 0xFF}));
}

struct size_case
{
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    bool valid;
};

void PrintTo(const size_case& c, std::ostream* out)
{
    *out << c.name;
}

class ImgFileHeaderSizeTest : public testing::TestWithParam<size_case>
{
};

// Catches a reader that trusts a damaged or foreign header and sizes an image from it (a
// huge allocation, a product that wraps, a JPEG wider than the encoder takes).
TEST_P(ImgFileHeaderSizeTest, AcceptsOnlyStoredImageSizes)
{
    const size_case& c = GetParam();
    EXPECT_EQ(img_file_header::make(1, 0, 1, c.width, c.height).has_valid_size(), c.valid);
}

const size_case size_cases[] = {
    {"Standard", 512, 2304, true},
    {"OneLine", 512, 1, true},
    {"TallestEncodable", 512, 65500, true},
    {"NoLines", 512, 0, false},
    {"TooTallToEncode", 512, 65501, false},
    {"NarrowerThanCamera", 511, 2304, false},
    {"WiderThanCamera", 513, 2304, false},
    {"ZeroWidth", 0, 2304, false},
    {"ProductWrapsIn32Bits", 0x10000, 0x10000, false},
    {"AllOnes", 0xFFFFFFFF, 0xFFFFFFFF, false},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ImgFileHeaderSizeTest, testing::ValuesIn(size_cases),
                         [](const testing::TestParamInfo<size_case>& info) {
                             return std::string(info.param.name);
                         });

// Catches a 32-bit size product, which would wrap for a foreign header.
TEST(ImgFileHeaderTest, PixelByteCountDoesNotWrap)
{
    EXPECT_EQ(img_file_header::make(1, 0, 1, 0xFFFFFFFF, 0xFFFFFFFF).pixel_bytes(),
              0xFFFFFFFE00000001ull);
}

} // namespace
