#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "runtime/win_dispatcher.h"
#include "station/acquisition/imagefiles/clean_img_convertor_cmd.h"
#include "station/acquisition/imagefiles/convert_image_cmd.h"
#include "station/acquisition/imagefiles/erase_img_convertor_cmd.h"
#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/imagefiles/img_convertor.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/perform_conversion_cmd.h"
#include "station/acquisition/imagefiles/tests/image_file_checks.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"

namespace {

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool is_set(const win_sig& signal)
{
    win_dispatcher wait;
    wait.add(signal);
    return wait.select(0) == 0;
}

std::filesystem::path raw_path(std::uint32_t id)
{
    std::filesystem::path path;
    image_file_name::raw_path(id, path);
    return path;
}

std::filesystem::path jpeg_path(std::uint32_t id)
{
    std::filesystem::path path;
    image_file_name::jpeg_path(id, path);
    return path;
}

// The data folders on a scratch "QSTOR" volume, as the station makes them at load.
class ConvertorFixture : public testing::Test
{
  protected:
    ConvertorFixture()
        : folders_(files::volume_list{{"QSTOR", scratch_.path()}},
                   scratch_.path() / "bin" / "Kelvane")
    {
    }

    // A stored image of id in the current img folder.
    void store(std::uint32_t id, std::uint32_t lines = 16)
    {
        write_raw_file(raw_path(id), img_file_header::make(id, 0, 1, 512, lines),
                       patterned_pixels(512, lines));
    }

    // A raw "file" that holds its reader until release(): the converter thread blocks on it,
    // so jobs queued meanwhile are seen waiting.
    void store_gate(std::uint32_t id)
    {
        gate_ = raw_path(id);
        ASSERT_EQ(mkfifo(gate_.c_str(), 0600), 0);
    }

    void release_gate()
    {
        std::ofstream out(gate_, std::ios::binary);
        const img_file_header header = img_file_header::make(0, 0, 1, 512, 4);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
    }

    int jpeg_count(std::uint32_t first, std::uint32_t last) const
    {
        int count = 0;
        for (std::uint32_t id = first; id <= last; ++id)
            count += std::filesystem::exists(jpeg_path(id)) ? 1 : 0;
        return count;
    }

    scratch_folder scratch_;
    locked_global<file_system_imp> folders_;
    std::filesystem::path gate_;
};

using ImgConvertorTest = ConvertorFixture;

// Catches served images that never get their JPEG copy, copies written out of order, or a
// queue count that does not come back to 0.
TEST_F(ImgConvertorTest, ConvertsQueuedImagesInOrder)
{
    img_convertor convertor;
    convertor.start(false);
    for (std::uint32_t id = 1; id <= 3; ++id) {
        store(id);
        convertor.queue(id);
    }
    ASSERT_TRUE(eventually([&] { return jpeg_count(1, 3) == 3; }));
    EXPECT_TRUE(eventually([&] { return convertor.pending_count() == 0; }));
    convertor.stop();
    EXPECT_LE(std::filesystem::last_write_time(jpeg_path(1)),
              std::filesystem::last_write_time(jpeg_path(2)));
    EXPECT_LE(std::filesystem::last_write_time(jpeg_path(2)),
              std::filesystem::last_write_time(jpeg_path(3)));
    const decoded_image decoded = decode_jpeg(jpeg_path(2));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, 16u);
    EXPECT_EQ(decoded.height, 512u);
}

// Catches a selection that converts everything at once (a close would wait behind a long
// queue) or stops early: 21 of 50 per selection, the signal still set for the next one.
TEST_F(ImgConvertorTest, OneSelectionConvertsTwentyOneJobs)
{
    img_convertor convertor;
    for (std::uint32_t id = 1; id <= 50; ++id) {
        store(id, 1);
        convertor.queue(id);
    }
    perform_conversion_cmd selection(&convertor);
    EXPECT_TRUE(selection.do_cmd());
    EXPECT_EQ(convertor.pending_count(), 29u);
    EXPECT_EQ(jpeg_count(1, 50), 21);
    EXPECT_TRUE(is_set(convertor.queue_signal()));
    EXPECT_TRUE(selection.do_cmd());
    EXPECT_EQ(convertor.pending_count(), 8u);
    EXPECT_FALSE(selection.do_cmd());
    EXPECT_EQ(convertor.pending_count(), 0u);
    EXPECT_EQ(jpeg_count(1, 50), 50);
    EXPECT_FALSE(is_set(convertor.queue_signal()));
}

// Catches a running converter that stops after one selection with the signal still set.
TEST_F(ImgConvertorTest, RunningConverterSelectsAgainUntilQueueIsEmpty)
{
    img_convertor convertor;
    for (std::uint32_t id = 1; id <= 50; ++id) {
        store(id, 1);
        convertor.queue(id);
    }
    convertor.start(false);
    EXPECT_TRUE(eventually([&] { return jpeg_count(1, 50) == 50; }));
    EXPECT_EQ(convertor.pending_count(), 0u);
}

// Catches one failed conversion ending the queue or being reported: a missing raw file gives
// no JPEG, and the next job is converted.
TEST_F(ImgConvertorTest, MissingRawFileIsSkipped)
{
    img_convertor convertor;
    convertor.start(false);
    convertor.queue(1);
    store(2);
    convertor.queue(2);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(jpeg_path(2)); }));
    EXPECT_TRUE(eventually([&] { return convertor.pending_count() == 0; }));
    EXPECT_FALSE(std::filesystem::exists(jpeg_path(1)));
}

// Catches a job that takes its paths from the folders current when it runs: queued in session
// A and run after session B opened, it must read A's raw file and write into A's jpg folder.
TEST_F(ImgConvertorTest, JobQueuedBeforeSessionChangeKeepsItsFolders)
{
    img_convertor convertor;
    file_system().open_session(u"A");
    store(7);
    const auto a_jpeg = jpeg_path(7);
    convertor.queue(7);
    file_system().open_session(u"B");
    convertor.start(false);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(a_jpeg); }));
    EXPECT_NE(a_jpeg, jpeg_path(7));
    EXPECT_FALSE(std::filesystem::exists(jpeg_path(7)));
}

// Catches a session change between pause and the conversion of jobs queued in the old
// session, as at the start of an acquisition.
TEST_F(ImgConvertorTest, PausedConverterConvertsOldSessionInPlace)
{
    img_convertor convertor;
    file_system().open_session(u"A");
    convertor.start(false);
    store_gate(1);
    convertor.queue(1);
    ASSERT_TRUE(eventually([&] { return convertor.pending_count() == 0; }));
    store(2);
    convertor.queue(2);
    const auto a_jpeg = jpeg_path(2);
    convertor.pause();
    file_system().open_session(u"B");
    release_gate();
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(a_jpeg); }));
    EXPECT_FALSE(std::filesystem::exists(jpeg_path(2)));
}

// Catches priority steps that drift (relative steps add up over acquisitions) or miss the
// catch-up: paused low, resumed with jobs waiting high, back to normal after the last job,
// and the same levels on every acquisition.
TEST_F(ImgConvertorTest, PriorityFollowsAcquisitionsWithoutDrift)
{
    img_convertor convertor;
    convertor.start(false);
    EXPECT_EQ(convertor.priority_level(), img_convertor::normal_priority);
    convertor.pause();
    EXPECT_EQ(convertor.priority_level(), img_convertor::low_priority);
    store_gate(1);
    convertor.queue(1);
    ASSERT_TRUE(eventually([&] { return convertor.pending_count() == 0; }));
    for (std::uint32_t id = 2; id <= 4; ++id) {
        store(id);
        convertor.queue(id);
    }
    convertor.resume();
    EXPECT_EQ(convertor.priority_level(), img_convertor::catch_up_priority);
    release_gate();
    ASSERT_TRUE(eventually([&] { return jpeg_count(2, 4) == 3; }));
    EXPECT_TRUE(
        eventually([&] { return convertor.priority_level() == img_convertor::normal_priority; }));
    for (int acquisition = 0; acquisition < 3; ++acquisition) {
        convertor.pause();
        convertor.pause();
        EXPECT_EQ(convertor.priority_level(), img_convertor::low_priority);
        convertor.resume();
        EXPECT_EQ(convertor.priority_level(), img_convertor::normal_priority);
    }
}

// Catches the last job of a paused converter putting the priority back to normal while the
// acquisition still runs.
TEST_F(ImgConvertorTest, LastJobWhilePausedKeepsPriorityLow)
{
    img_convertor convertor;
    convertor.start(false);
    convertor.pause();
    store(1);
    convertor.queue(1);
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(jpeg_path(1)); }));
    ASSERT_TRUE(eventually([&] { return convertor.pending_count() == 0; }));
    convertor.stop();
    EXPECT_EQ(convertor.priority_level(), img_convertor::normal_priority);
}

// Catches pause and resume acting on a converter whose thread does not run.
TEST_F(ImgConvertorTest, PauseAndResumeNeedARunningThread)
{
    img_convertor convertor;
    convertor.pause();
    EXPECT_EQ(convertor.priority_level(), img_convertor::normal_priority);
    convertor.queue(1);
    convertor.resume();
    EXPECT_EQ(convertor.priority_level(), img_convertor::normal_priority);
}

struct stop_case
{
    const char* name;
    bool fastquit;
};

void PrintTo(const stop_case& c, std::ostream* out)
{
    *out << c.name;
}

class ImgConvertorStopTest : public ConvertorFixture, public testing::WithParamInterface<stop_case>
{
};

// Catches a stop that loses waiting conversions, or a fastquit that still converts them: the
// thread is held in its first selection while the stop is asked, so 10 jobs are left after
// it, for the clean-up to convert or drop.
TEST_P(ImgConvertorStopTest, StopFinishesOrDropsWaitingJobs)
{
    img_convertor convertor;
    store_gate(1);
    convertor.queue(1);
    for (std::uint32_t id = 2; id <= 31; ++id) {
        store(id, 1);
        convertor.queue(id);
    }
    convertor.start(GetParam().fastquit);
    ASSERT_TRUE(eventually([&] { return convertor.pending_count() == 30; }));
    std::atomic<bool> stopping{false};
    std::thread stopper([&] {
        stopping = true;
        convertor.stop();
    });
    ASSERT_TRUE(eventually([&] { return stopping.load(); }));
    std::this_thread::yield();
    release_gate();
    stopper.join();
    EXPECT_EQ(convertor.pending_count(), 0u);
    if (GetParam().fastquit)
        EXPECT_LT(jpeg_count(2, 31), 30);
    else
        EXPECT_EQ(jpeg_count(2, 31), 30);
}

const stop_case stop_cases[] = {{"FinishQueue", false}, {"FastQuit", true}};

INSTANTIATE_TEST_SUITE_P(Stops, ImgConvertorStopTest, testing::ValuesIn(stop_cases),
                         [](const testing::TestParamInfo<stop_case>& info) {
                             return std::string(info.param.name);
                         });

// Catches the clean-up commands swapped or incomplete: one converts all 5 waiting jobs, the
// other deletes all 5 without converting.
TEST_F(ImgConvertorTest, CleanUpCommandsConvertOrDropAllWaiting)
{
    img_convertor convertor;
    for (std::uint32_t id = 1; id <= 10; ++id)
        store(id, 1);
    for (std::uint32_t id = 1; id <= 5; ++id)
        convertor.queue(id);
    clean_img_convertor_cmd clean(&convertor);
    EXPECT_FALSE(clean.do_cmd());
    EXPECT_EQ(jpeg_count(1, 5), 5);
    for (std::uint32_t id = 6; id <= 10; ++id)
        convertor.queue(id);
    const std::unique_ptr<clonable_cmd> erase(erase_img_convertor_cmd(&convertor).clone());
    EXPECT_TRUE(erase->do_cmd());
    EXPECT_EQ(convertor.pending_count(), 0u);
    EXPECT_EQ(jpeg_count(6, 10), 0);
    EXPECT_FALSE(is_set(convertor.queue_signal()));
}

// Catches jobs leaked or a thread left running at exit: the destructor stops the thread and
// deletes what still waits (the leak checker of the sanitizer build sees the rest).
TEST_F(ImgConvertorTest, DestructorStopsThreadAndDeletesWaitingJobs)
{
    {
        img_convertor idle;
        idle.queue(1);
        idle.queue(2);
    }
    {
        img_convertor running;
        running.start(true);
        store(3);
        running.queue(3);
    }
    SUCCEED();
}

// Catches a command that converts without a job, or a clone that shares its job.
TEST_F(ImgConvertorTest, ConvertCommandNeedsAJobAndClonesItsOwn)
{
    convert_image_cmd empty(nullptr);
    EXPECT_FALSE(empty.do_cmd());
    auto job = std::make_unique<convert_job>();
    job->id = 4;
    ASSERT_TRUE(job->make_paths());
    convert_image_cmd cmd(std::move(job));
    const std::unique_ptr<clonable_cmd> copy(cmd.clone());
    auto* copied = static_cast<convert_image_cmd*>(copy.get());
    ASSERT_NE(copied->job(), cmd.job());
    EXPECT_EQ(copied->job()->id, 4u);
    EXPECT_EQ(copied->job()->raw_path, cmd.job()->raw_path);
    EXPECT_EQ(copied->job()->jpeg_path, cmd.job()->jpeg_path);
    store(4);
    EXPECT_TRUE(copy->do_cmd());
    EXPECT_TRUE(std::filesystem::exists(jpeg_path(4)));
    const std::unique_ptr<clonable_cmd> empty_copy(empty.clone());
    EXPECT_FALSE(empty_copy->do_cmd());
}

} // namespace
