/*
 * Writes small AVI files and reads them back with outside tools, so that the writer is not judged
 * by its own reading. The parameterized tests run once for each format and use the writer
 * directly; the export test goes through the library's calls and their error codes. Test pictures
 * are made of the simulated camera's line values, which lets a decoded picture be compared pixel
 * by pixel with what was written.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/imaging/avi_writer.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "platform/imaging/tests/video_probe.h"

namespace imaging {
namespace {

// One output format and what to expect of it. The tolerance is the largest mean difference per
// pixel, in grey levels, with 0 asking for an exact copy.
struct format_case
{
    const char* name;
    bool compressed;
    const char* codec;
    int tolerance;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const format_case& c, std::ostream* os)
{
    *os << c.name;
}

class AviWriterTest : public ::testing::TestWithParam<format_case>
{
  protected:
    // Must stay declared before dir_, which is initialized from it.
    scoped_test_folder folder_{"kelvane_avi_writer"};
    const std::filesystem::path dir_ = folder_.path();
};

// Draws the camera lines from number first onwards, so pictures of 768 rows that start at 0, 768
// and 1536 follow on without a gap.
std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height, std::uint64_t first)
{
    std::vector<std::uint8_t> p(std::size_t{width} * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            p[std::size_t{y} * width + x] = sim::line_value(first + y, x);
        }
    }
    return p;
}

// The file must be readable by standard tools with the codec, size, picture count and the
// rate given only at close; pictures come back top row first.
TEST_P(AviWriterTest, WritesAFileThatStandardToolsRead)
{
    const std::string path = (dir_ / "rail.avi").string();
    auto writer = avi_writer::open(path, GetParam().compressed);
    ASSERT_TRUE(writer);
    const auto first = picture(512, 768, 0);
    ASSERT_TRUE(writer->write(first.data(), 512, 768, 75));
    ASSERT_TRUE(writer->write(picture(512, 768, 768).data(), 512, 768, 75));
    ASSERT_TRUE(writer->write(picture(512, 768, 1536).data(), 512, 768, 75));
    // The refused picture must leave no trace either: the count read back below is still 3.
    EXPECT_FALSE(writer->write(first.data(), 256, 768, 75)) << "other sizes are refused";
    ASSERT_TRUE(writer->close(7.5));

    const std::string info =
        probe_video_stream(path, "codec_name,width,height,r_frame_rate,nb_read_frames");
    EXPECT_NE(info.find(std::string("codec_name=") + GetParam().codec), std::string::npos) << info;
    EXPECT_NE(info.find("width=512"), std::string::npos) << info;
    EXPECT_NE(info.find("height=768"), std::string::npos) << info;
    // The rate of 7.5 given to close, as the fraction that the probe prints.
    EXPECT_NE(info.find("r_frame_rate=15/2"), std::string::npos) << info;
    EXPECT_NE(info.find("nb_read_frames=3"), std::string::npos) << info;

    const auto decoded = decode_picture(path, 0, !GetParam().compressed, first.size());
    ASSERT_EQ(decoded.size(), first.size());
    long long total = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        total += std::abs(int{decoded[i]} - int{first[i]});
    }
    // Compares sums instead of dividing: a tolerance of 3 allows a total of 3 * 512 * 768 =
    // 1179648, so single pixels may differ by more.
    EXPECT_LE(total, static_cast<long long>(GetParam().tolerance) * 512 * 768);
    if (GetParam().tolerance == 0) {
        EXPECT_EQ(decoded, first);
    }
}

// A file closed without pictures is still a valid file.
TEST_P(AviWriterTest, FileWithoutPicturesIsStillValid)
{
    const std::string path = (dir_ / "empty.avi").string();
    auto writer = avi_writer::open(path, GetParam().compressed);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->close(4.0));
    // Error output is joined to the captured text, so an empty result means that ffprobe had
    // nothing to complain about.
    EXPECT_EQ(command_output("ffprobe -v error '" + path + "' 2>&1"), "");
    const std::string info = probe_video_stream(path, "codec_type,nb_read_frames");
    EXPECT_NE(info.find("codec_type=video"), std::string::npos) << info;
    EXPECT_EQ(info.find("nb_read_frames=1"), std::string::npos) << info;
}

// The last argument names each test after its format instead of its index.
INSTANTIATE_TEST_SUITE_P(Formats, AviWriterTest,
                         ::testing::Values(format_case{"Uncompressed", false, "rawvideo", 0},
                                           format_case{"Mjpeg", true, "mjpeg", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A path in a folder that does not exist cannot be opened.
TEST(AviWriterOpenTest, MissingFolderFailsToOpen)
{
    EXPECT_FALSE(avi_writer::open("/nonexistent-folder/x.avi", false));
}

// Borrows only the test folder. Its tests are plain TEST_F without a parameter, so they must not
// call GetParam.
class ImagingExportTest : public AviWriterTest
{
};

// Through the library: open, write buffers by id, close with the rate; a write of id 0 is an
// error and writes nothing.
TEST_F(ImagingExportTest, ExportsBuffersByIdAndRefusesIdZero)
{
    sim::reset();
    app_control(default_value, control_error_print, 0);
    const std::string path = (dir_ / "Left_Rail.avi").string();
    const mil_id b = buf_alloc_2d(host_system, 512, 768, type_unsigned_8, attribute_picture);
    buf_clear(b, 77.0);
    export_sequence(path, format_avi_uncompressed, nullptr, 0, 268435456.0, export_open);
    ASSERT_EQ(app_get_error(default_value, error_query_current), error_none);
    // Opening a path that is already open is an error, yet the first export stays usable, as the
    // later write shows.
    export_sequence(path, format_avi_uncompressed, nullptr, 0, 268435456.0, export_open);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_state);
    const mil_id none = 0;
    export_sequence(path, format_avi_uncompressed, &none, 1, 268435456.0, export_write);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_invalid_id);
    export_sequence(path, format_avi_uncompressed, &b, 1, 268435456.0, export_write);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_none);
    // The rate passed here is the one that counts: the file reads back as 4/1, not as the figure
    // passed to the earlier calls.
    export_sequence(path, format_avi_uncompressed, nullptr, 0, 4.0, export_close);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_none);
    const std::string info = probe_video_stream(path, "nb_read_frames,r_frame_rate");
    // One picture from two writes: the one with id 0 added nothing.
    EXPECT_NE(info.find("nb_read_frames=1"), std::string::npos) << info;
    EXPECT_NE(info.find("r_frame_rate=4/1"), std::string::npos) << info;
    // Uncompressed output must give back the cleared value 77 in each pixel.
    EXPECT_EQ(decode_picture(path, 0, true, 512 * 768), std::vector<std::uint8_t>(512 * 768, 77));
    sim::reset();
}

} // namespace
} // namespace imaging
