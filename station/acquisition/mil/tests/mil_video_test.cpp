/*
 * Checks video recording end to end: the simulated camera delivers a chosen number of frames, a
 * mil_digitizer records them, and the AVI file is read back with the probe or decoded to pixels.
 * Tests choose the process-wide video settings first, then call attach() and record(). What the
 * file cannot show, such as drawn labels or error printing, is looked up in the simulator's call
 * log. The last suite records nothing and checks how load_video_settings() fills those same
 * settings.
 */
#include <chrono>
#include <optional>

#include "platform/imaging/tests/video_probe.h"
#include "station/acquisition/mil/mil_digitizer.h"
#include "station/acquisition/mil/mil_video.h"
#include "station/acquisition/mil/tests/recording_grabber.h"
#include "station/acquisition/mil/tests/video_fixture.h"
#include "station/core/folders/file_system.h"
#include "station/core/geometry/encoder_settings.h"

namespace {

using namespace std::chrono_literals;

// Returns the stream's properties as key=value text, which the tests search for pieces such as
// "nb_read_frames=2".
std::string probe(const std::filesystem::path& path)
{
    return probe_video_stream(path, "codec_name,width,height,r_frame_rate,nb_read_frames");
}

// Collects the drawn label texts in call order. Each written picture gets one label, so the size
// also counts pictures.
std::vector<std::wstring> labels()
{
    std::vector<std::wstring> out;
    for (const auto& c : imaging::sim::call_log()) {
        if (c.op == "graphic_text") {
            out.push_back(c.text);
        }
    }
    return out;
}

class MilVideoTest : public video_fixture
{
  protected:
    void SetUp() override
    {
        video_fixture::SetUp();
        // With pumped pacing frames arrive only when record() asks for them, so picture counts are
        // exact.
        imaging::sim::set_pacing(imaging::sim::pacing::pumped);
        encoder_settings::global().set_ppi(96);
    }
    void TearDown() override
    {
        // The digitizer was allocated on the base fixture's camera system, so it has to go before
        // the base is torn down.
        digitizer_.reset();
        video_fixture::TearDown();
    }

    // Both sides use device 0; right_rail alone tells the digitizer which rail it records.
    void attach(bool right_rail = false)
    {
        const std::uint64_t id =
            imaging::dig_alloc(camera_.mil_id(), 0, "DCF/HEL_512.dcf", imaging::default_value);
        digitizer_ = std::make_unique<mil_digitizer>(id, right_rail);
        digitizer_->set_system(proxy_);
        digitizer_->attach_grabber(&grabber_);
    }
    void record(std::uint32_t frames)
    {
        digitizer_->start();
        imaging::sim::pump(digitizer_->mil_id(), frames);
        // Waits until the pumped frames are through; stopping earlier could cut the recording
        // short and change the picture count.
        ASSERT_TRUE(imaging::sim::wait_pumped(digitizer_->mil_id(), 30s));
        digitizer_->stop();
    }

    // Declared before digitizer_, which holds a pointer to it, so that it is destroyed after it.
    recording_grabber grabber_;
    std::unique_ptr<mil_digitizer> digitizer_;
};

struct recording_case
{
    // Becomes part of the test name, so it must be unique and made of letters and digits.
    const char* name;
    bool compress;
    // What the simulated system offers, independent of what the settings ask for in compress.
    bool compression_available;
    const char* codec;
    // True when decoded pixels must equal the camera's values; false allows the small errors of
    // lossy JPEG.
    bool exact;
};

// Lets GoogleTest print the case name instead of the struct's raw bytes.
void PrintTo(const recording_case& c, std::ostream* os)
{
    *os << c.name;
}

class MilVideoFormatTest : public MilVideoTest, public ::testing::WithParamInterface<recording_case>
{
};

// A recording must give a file that standard tools read: the format the settings and the
// system allow, 512 x 768, one picture per six frames, the rate floored at 4.0, and picture 0
// made of frames 0 to 5 outside the label.
TEST_P(MilVideoFormatTest, RecordingGivesAReadableFile)
{
    video_settings::set_create(true);
    video_settings::set_compress(GetParam().compress);
    imaging::sim::set_compression_available(GetParam().compression_available);
    // 2.5 frames a second make about 0.42 pictures a second, well under the floor, so the file
    // must say 4/1.
    imaging::sim::set_frame_rate(2.5);
    attach();
    // 12 frames of 128 lines are 1536 lines, exactly two pictures of 768.
    record(12);
    const auto path = avi_dir() / "Left_Rail.avi";
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string info = probe(path);
    EXPECT_NE(info.find(std::string("codec_name=") + GetParam().codec), std::string::npos) << info;
    EXPECT_NE(info.find("width=512\nheight=768"), std::string::npos) << info;
    EXPECT_NE(info.find("r_frame_rate=4/1"), std::string::npos) << info;
    EXPECT_NE(info.find("nb_read_frames=2"), std::string::npos) << info;

    const auto picture = decode_picture(path, 0, GetParam().exact, 512 * 768);
    ASSERT_EQ(picture.size(), 512u * 768u);
    // The label starts at (5, 5), and " 768 " with its two spaces is five character cells wide.
    const int label_right = 5 + 5 * imaging::text_cell_width;
    const int label_bottom = 5 + imaging::text_cell_height;
    long long difference = 0;
    long long counted = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 512; ++x) {
            // Label pixels overwrite the camera image, so they have no expected camera value.
            if (x >= 5 && x < label_right && y >= 5 && y < label_bottom) {
                continue;
            }
            // Picture 0 starts with the first camera line, so its row y is camera line y.
            const int want = imaging::sim::line_value(static_cast<std::uint64_t>(y),
                                                      static_cast<std::uint32_t>(x));
            const int got = picture[static_cast<std::size_t>(y) * 512 + x];
            if (GetParam().exact) {
                ASSERT_EQ(got, want) << x << "," << y;
            }
            difference += std::abs(got - want);
            ++counted;
        }
    }
    // Allows a mean error of 4 grey levels per compared pixel, written as a product to avoid
    // rounding in a division. Exact cases arrive here with a difference of 0.
    EXPECT_LE(difference, counted * 4) << "mean difference too large";
    // Each label is the number of lines recorded up to the end of its picture: 6 * 128 = 768, then
    // 12 * 128 = 1536.
    EXPECT_EQ(labels(), (std::vector<std::wstring>{L" 768 ", L" 1536 "}));
}

// The third case asks for compression that the system lacks: recording must still work and fall
// back to raw video.
INSTANTIATE_TEST_SUITE_P(
    Formats, MilVideoFormatTest,
    ::testing::Values(recording_case{"Uncompressed", false, true, "rawvideo", true},
                      recording_case{"Compressed", true, true, "mjpeg", false},
                      recording_case{"CompressionUnavailable", true, false, "rawvideo", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct rate_case
{
    const char* name;
    double frames_per_second;
    // The rate as the probe prints it, a fraction such as "10/1".
    const char* file_rate;
};

class MilVideoRateTest : public MilVideoTest, public ::testing::WithParamInterface<rate_case>
{
};

// Catches a file that claims the cameras' frame rate although each picture holds six frames
// (it would play six times too fast), and a picture rate under the floor that is kept.
TEST_P(MilVideoRateTest, FileRateIsPicturesPerSecondFlooredAtFour)
{
    video_settings::set_create(true);
    imaging::sim::set_frame_rate(GetParam().frames_per_second);
    attach();
    // Six frames fill exactly one picture, enough for a file with a readable stream.
    record(6);
    const std::string info = probe(avi_dir() / "Left_Rail.avi");
    EXPECT_NE(info.find(std::string("r_frame_rate=") + GetParam().file_rate), std::string::npos)
        << info;
}

// The expected rate is max(frames / 6, 4): 60 gives 10, 10 gives 1.67 and so 4, 0 gives 4, and 330
// gives 55.
INSTANTIATE_TEST_SUITE_P(Rates, MilVideoRateTest,
                         ::testing::Values(rate_case{"SixtyFramesMakeTenPictures", 60.0, "10/1"},
                                           rate_case{"TenFramesAreFloored", 10.0, "4/1"},
                                           rate_case{"NoFramesAreFloored", 0.0, "4/1"},
                                           rate_case{"FastTrainKeepsItsRate", 330.0, "55/1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stopping after 8 frames writes one picture; frames 7 and 8 are lost.
TEST_F(MilVideoTest, IncompletePictureIsNotWritten)
{
    video_settings::set_create(true);
    attach();
    record(8);
    EXPECT_NE(probe(avi_dir() / "Left_Rail.avi").find("nb_read_frames=1"), std::string::npos);
    // The two leftover frames must not cause a label to be drawn either.
    EXPECT_EQ(labels().size(), 1u);
}

// The right camera writes Right_Rail.avi although its device number is 0 like the left one.
TEST_F(MilVideoTest, FileNameFollowsTheSideNotTheDeviceNumber)
{
    video_settings::set_create(true);
    attach(true);
    // Confirms the premise: if the device number were not 0, the name check below would prove
    // nothing about the side.
    ASSERT_EQ(imaging::dig_inquire(digitizer_->mil_id(), imaging::digitizer_inquire_device_number),
              0);
    record(6);
    EXPECT_TRUE(std::filesystem::exists(avi_dir() / "Right_Rail.avi"));
    EXPECT_FALSE(std::filesystem::exists(avi_dir() / "Left_Rail.avi"));
}

// With VideoCreate off nothing is recorded: no file, no export, no buffers.
TEST_F(MilVideoTest, NothingIsRecordedWithVideoCreateOff)
{
    attach();
    // Cleared after attach(), so that only calls made while recording are judged. Creation is
    // already off from the fixture's SetUp().
    imaging::sim::clear_call_log();
    record(12);
    for (const auto& c : imaging::sim::call_log()) {
        EXPECT_NE(c.op, "export_open");
        EXPECT_NE(c.op, "buf_alloc");
    }
    EXPECT_FALSE(digitizer_->recorder().is_recording());
    // is_empty() throws for a missing folder, so this also needs the avi folder to exist without
    // any recording.
    EXPECT_TRUE(std::filesystem::is_empty(avi_dir()));
}

// Error printing goes off for recording and comes back on only when the last recording stops.
TEST_F(MilVideoTest, ErrorPrintingReturnsWhenTheLastRecordingStops)
{
    video_settings::set_create(true);
    mil_video left;
    mil_video right;
    const std::uint64_t dig =
        imaging::dig_alloc(camera_.mil_id(), 0, "DCF/HEL_512.dcf", imaging::default_value);
    left.init(camera_.mil_id(), dig, {512, 128}, false);
    right.init(camera_.mil_id(), dig, {512, 128}, true);
    // The count is shared by the whole process, so the test compares with its starting value and
    // not with 0.
    const std::uint32_t before = video_settings::recordings();
    left.start();
    right.start();
    EXPECT_EQ(video_settings::recordings(), before + 2);
    // Drops the calls made by the two starts, leaving only what the stops do.
    imaging::sim::clear_call_log();
    // Looks for an app_control call that sets the error print control (args[1]) to 1 (args[2]).
    auto printing_switched_on = [] {
        for (const auto& c : imaging::sim::call_log()) {
            if (c.op == "app_control" && c.args[1] == imaging::control_error_print &&
                c.args[2] == 1) {
                return true;
            }
        }
        return false;
    };
    left.stop();
    EXPECT_FALSE(printing_switched_on());
    right.stop();
    EXPECT_TRUE(printing_switched_on());
    EXPECT_EQ(video_settings::recordings(), before);
    // Stopping a recorder that is already stopped must not lower the count again; otherwise it
    // would no longer match the recordings in progress.
    right.stop();
    EXPECT_EQ(video_settings::recordings(), before);
}

// Catches a recording that truncates an earlier one: a start again in the same session, and
// the session opened again in a later run (after a stop or a kill), each write a new file
// beside the earlier ones, which stay whole.
TEST_F(MilVideoTest, RecordingNeverReplacesAnEarlierOne)
{
    video_settings::set_create(true);
    // Files recorded in an open session go to a subfolder with the session's name.
    const auto folder = avi_dir() / "S";
    file_system().open_session(u"S");
    attach();
    record(12);
    record(6);
    // The old service must go first: make_unique would otherwise build the new one while the old
    // still exists, giving two process-wide instances at once.
    folders_.reset();
    // Uses the same data volume as before, so the new service finds the first run's files on disk.
    folders_ = std::make_unique<locked_global<file_system_imp>>(
        files::volume_list{{"QSTOR", dir_ / "qstor"}}, dir_ / "prog" / "Kelvane");
    file_system().open_session(u"S");
    record(18);
    EXPECT_EQ(digitizer_->recorder().file_path(), folder / "Left_Rail_3.avi");
    // The recordings had 12, 6 and 18 frames, so 2, 1 and 3 pictures. The counts differ, so an
    // overwritten or swapped file shows up.
    for (auto [name, pictures] : {std::pair{"Left_Rail.avi", "nb_read_frames=2"},
                                  {"Left_Rail_2.avi", "nb_read_frames=1"},
                                  {"Left_Rail_3.avi", "nb_read_frames=3"}}) {
        EXPECT_NE(probe(folder / name).find(pictures), std::string::npos) << name;
    }
    // Exactly three entries: no recording left an extra file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
}

struct settings_case
{
    const char* name;
    // The configuration's switch, passed to load_video_settings() as 1 or 0.
    bool allowed;
    // An empty optional means that the value is absent from the registry, which differs from a
    // stored 0.
    std::optional<std::uint32_t> create_stored;
    std::optional<std::uint32_t> compress_stored;
    // create and compress are the settings expected in memory; the two _after fields are the
    // registry values expected afterwards.
    bool create;
    bool compress;
    std::uint32_t create_after;
    std::uint32_t compress_after;
};

void PrintTo(const settings_case& c, std::ostream* os)
{
    *os << c.name;
}

class LoadVideoSettingsTest : public video_fixture,
                              public ::testing::WithParamInterface<settings_case>
{
};

// Recording needs both the configuration and the registry; missing values are written with
// the current settings (VideoCreate 0, VideoCompress 1 at load).
TEST_P(LoadVideoSettingsTest, CombinesConfigurationAndRegistry)
{
    const settings_case& c = GetParam();
    if (c.create_stored) {
        registry_set_program_dword(u"VideoCreate", *c.create_stored);
    }
    if (c.compress_stored) {
        registry_set_program_dword(u"VideoCompress", *c.compress_stored);
    }
    EXPECT_TRUE(load_video_settings(c.allowed ? 1 : 0));
    EXPECT_EQ(video_settings::create(), c.create);
    EXPECT_EQ(video_settings::compress(), c.compress);
    // 99 is never expected, so an output left untouched fails the first comparison.
    std::uint32_t stored = 99;
    ASSERT_TRUE(registry_get_program_dword(u"VideoCreate", stored));
    EXPECT_EQ(stored, c.create_after);
    ASSERT_TRUE(registry_get_program_dword(u"VideoCompress", stored));
    EXPECT_EQ(stored, c.compress_after);
}

// In the first case recording ends up off, yet the stored 1 stays: the combined result is not
// written back. In the last case the fixture's defaults, off and on, are stored as 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Registry, LoadVideoSettingsTest,
    ::testing::Values(settings_case{"ConfigurationOffRegistryOn", false, 1u, 1u, false, true, 1, 1},
                      settings_case{"ConfigurationOnRegistryOn", true, 1u, 0u, true, false, 1, 0},
                      settings_case{"ConfigurationOnRegistryOff", true, 0u, 1u, false, true, 0, 1},
                      settings_case{"MissingValuesWrittenAsCurrent", true, std::nullopt,
                                    std::nullopt, false, true, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
