#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "station/acquisition/grabbers/storage_image_producer.h"
#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"
#include "station/core/globals/process_global.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

std::vector<std::uint8_t> pattern(std::size_t bytes)
{
    std::vector<std::uint8_t> pixels(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        pixels[i] = static_cast<std::uint8_t>(i * 13 + i / 512);
    }
    return pixels;
}

// The data folders on a scratch "QSTOR" volume with an open session, as during an
// acquisition.
class StorageImageProducerTest : public testing::Test
{
  protected:
    StorageImageProducerTest()
        : folders_(files::volume_list{{"QSTOR", scratch_.path()}},
                   scratch_.path() / "bin" / "Kelvane")
    {
        file_system().open_session(u"run1");
    }
    static std::filesystem::path raw_path(std::uint32_t id)
    {
        std::filesystem::path path;
        EXPECT_TRUE(image_file_name::raw_path(id, path));
        return path;
    }

    // A raw image file as the request path writes it: the 48-byte header, then the pixels.
    void store(std::uint32_t id, const img_file_header& header,
               const std::vector<std::uint8_t>& pixels)
    {
        std::ofstream file(raw_path(id), std::ios::binary);
        file.write(reinterpret_cast<const char*>(&header), sizeof header);
        file.write(reinterpret_cast<const char*>(pixels.data()),
                   static_cast<std::streamsize>(pixels.size()));
        stored_.object().add(id);
    }

    static void sentinel(mem_buf_proxy& image)
    {
        image.resize({64, 8});
        image.fill(33);
    }

    static bool is_sentinel(const mem_buf_proxy& image)
    {
        if (image.width() != 64 || image.height() != 8) {
            return false;
        }
        for (std::uint32_t i = 0; i < 64 * 8; ++i) {
            if (image.data()[i] != 33) {
                return false;
            }
        }
        return true;
    }

    image_buffer_registry images_;
    scoped_test_folder scratch_{"kelvane_storage_producer"};
    locked_global<file_system_imp> folders_;
    process_global<stored_frame_registry> stored_;
    storage_image_producer producer_;
};

// Catches pixels read from the wrong place or an image left at its old size: a stored
// 512 x 2304 image comes back byte for byte, whatever the handle held before.
TEST_F(StorageImageProducerTest, ReadsBackAStoredImage)
{
    const std::vector<std::uint8_t> pixels = pattern(512 * 2304);
    store(5, img_file_header::make(5, 840, 1, 512, 2304), pixels);
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 77;
    ASSERT_TRUE(producer_.produce(5, &image, &status));
    EXPECT_EQ(status, 77u);
    ASSERT_EQ(image.width(), 512u);
    ASSERT_EQ(image.height(), 2304u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.data(), image.data() + pixels.size()), pixels);
}

// Only ids the stored-frame registry holds are read, and a missing file fails.
TEST_F(StorageImageProducerTest, UnstoredIdOrMissingFileFails)
{
    store(6, img_file_header::make(6, 0, 1, 512, 16), pattern(512 * 16));
    stored_.object().clear();
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 0;
    EXPECT_FALSE(producer_.produce(6, &image, &status));
    stored_.object().add(7);
    EXPECT_FALSE(producer_.produce(7, &image, &status));
    EXPECT_TRUE(is_sentinel(image));
}

// Without a stored-frame registry in the process nothing counts as stored.
TEST(StorageImageProducerNoRegistryTest, NothingIsStored)
{
    image_buffer_registry images;
    storage_image_producer producer;
    mem_buf_proxy image;
    std::uint32_t status = 0;
    EXPECT_FALSE(producer.produce(1, &image, &status));
}

// A file shorter than its header claims is still shown: the missing pixels read 0.
TEST_F(StorageImageProducerTest, ShortFileGivesZeroesForTheRest)
{
    const std::vector<std::uint8_t> pixels = pattern(512 * 100);
    store(8, img_file_header::make(8, 0, 0, 512, 2304), pixels);
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 0;
    ASSERT_TRUE(producer_.produce(8, &image, &status));
    ASSERT_EQ(image.height(), 2304u);
    EXPECT_EQ(std::vector<std::uint8_t>(image.data(), image.data() + pixels.size()), pixels);
    EXPECT_EQ(image.data()[512 * 100], 0);
    EXPECT_EQ(image.data()[512 * 2304 - 1], 0);
}

struct header_case
{
    std::string name;
    std::uint32_t width;
    std::uint32_t height;
    std::size_t header_bytes;
    bool result;
};

void PrintTo(const header_case& c, std::ostream* os)
{
    *os << c.name;
}

const header_case header_cases[] = {
    {"Narrower", 511, 2304, 48, false},
    {"Wider", 513, 2304, 48, false},
    {"NoWidth", 0, 2304, 48, false},
    {"NoLines", 512, 0, 48, false},
    {"TooManyLines", 512, 65501, 48, false},
    {"ProductPast32Bits", 0xFFFFFFFFu, 0xFFFFFFFFu, 48, false},
    {"TruncatedHeader", 512, 16, 20, false},
    {"EmptyFile", 512, 16, 0, false},
    {"OneLine", 512, 1, 48, true},
    {"TallestImage", 512, 65500, 48, true},
};

class StorageImageProducerHeaderTest : public StorageImageProducerTest,
                                       public testing::WithParamInterface<header_case>
{
};

// Sizes from a file are outside input: anything but a stored image's size must fail with the
// image untouched, never size the image from the header.
TEST_P(StorageImageProducerHeaderTest, OnlyStoredImageSizesAreRead)
{
    const header_case& c = GetParam();
    const img_file_header header = img_file_header::make(9, 0, 1, c.width, c.height);
    {
        std::ofstream file(raw_path(9), std::ios::binary);
        file.write(reinterpret_cast<const char*>(&header),
                   static_cast<std::streamsize>(c.header_bytes));
        const std::vector<std::uint8_t> pixels(512 * 4, 200);
        if (c.header_bytes == sizeof header) {
            file.write(reinterpret_cast<const char*>(pixels.data()),
                       static_cast<std::streamsize>(pixels.size()));
        }
    }
    stored_.object().add(9);
    mem_buf_proxy image;
    sentinel(image);
    std::uint32_t status = 0;
    EXPECT_EQ(producer_.produce(9, &image, &status), c.result);
    if (c.result) {
        EXPECT_EQ(image.width(), 512u);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(image.data()[0], 200);
    } else {
        EXPECT_TRUE(is_sentinel(image));
    }
}

INSTANTIATE_TEST_SUITE_P(Headers, StorageImageProducerHeaderTest, testing::ValuesIn(header_cases),
                         [](const auto& info) { return info.param.name; });

} // namespace
