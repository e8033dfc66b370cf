#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/ui/tests/gui_test_support.h"
#include "station/ui/diskwatch/CDiskWatcher.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t gib = 1ull << 30;

class fake_volume : public disk_volume_i
{
  public:
    bool space(const fs::path&, std::uint64_t& total, std::uint64_t& free) override
    {
        ++calls;
        if (!answers)
            return false;
        total = total_bytes;
        free = free_bytes;
        return true;
    }

    std::atomic<bool> answers = true;
    std::atomic<std::uint64_t> total_bytes = 500 * gib;
    std::atomic<std::uint64_t> free_bytes = 260 * gib;
    std::atomic<int> calls = 0;
};

struct report
{
    std::uint64_t percent;
    std::int64_t mb;
};

// Threads of this process that carry the watcher's name. Counting every thread instead is
// unsound: a helper thread of the runtime or a sanitizer may come or go meanwhile.
std::size_t watcher_threads()
{
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "DiskWatcher")
            ++count;
    }
    return count;
}

class CDiskWatcherTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window_ = window_registry::add([this](std::uint32_t id, std::uint64_t w, std::int64_t l) {
            if (id == CDiskWatcher::report_message)
                reports_.push_back({w, l});
        });
    }
    void TearDown() override { window_registry::remove(window_); }
    void write_file(const fs::path& path, std::size_t bytes)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    std::unique_ptr<CDiskWatcher> start(unsigned period_ms = 60000)
    {
        return CDiskWatcher::Start(
            window_, volume_, [this] { return folder_; }, period_ms);
    }

    scoped_test_folder scratch_{"kelvane_diskwatch"};
    const fs::path folder_ = scratch_.path();
    window_handle window_ = 0;
    fake_volume volume_;
    std::vector<report> reports_;
};

// Catches a free share computed on bytes instead of whole GiB (260.9 of 500 still gives 52),
// and a folder size rounded down (1.5 MB gives 2).
TEST_F(CDiskWatcherTest, FirstScanReportsPercentAndMegabytes)
{
    volume_.free_bytes = 260 * gib + 9 * gib / 10;
    write_file(folder_ / "a.jpg", 1024 * 1024);
    write_file(folder_ / "sub" / "b.img", 512 * 1024);
    auto watcher = start();
    ASSERT_TRUE(process_until([&] { return reports_.size() == 1; }));
    EXPECT_EQ(reports_[0].percent, 52u);
    EXPECT_EQ(reports_[0].mb, 2);
    watcher->Stop();
}

// Catches 1.4 MB rounded up.
TEST_F(CDiskWatcherTest, RoundsToNearestMegabyte)
{
    write_file(folder_ / "a.jpg", 1468006); // 1.4 MB
    auto watcher = start();
    ASSERT_TRUE(process_until([&] { return reports_.size() == 1; }));
    EXPECT_EQ(reports_[0].mb, 1);
}

// Catches a division by zero (or a nonsense share) for a volume under 1 GiB, and a failed
// volume query reported as a figure.
TEST_F(CDiskWatcherTest, SmallOrUnreadableVolumeReportsZero)
{
    volume_.total_bytes = gib - 1;
    volume_.free_bytes = gib / 2;
    write_file(folder_ / "a.jpg", 3 * 1024 * 1024);
    auto watcher = start(10);
    ASSERT_TRUE(process_until([&] { return reports_.size() == 1; }));
    EXPECT_EQ(reports_[0].percent, 0u);
    EXPECT_EQ(reports_[0].mb, 3);
    volume_.answers = false;
    EXPECT_EQ(watcher->free_percent(), 0);
}

// Catches a report posted although nothing changed, and a change that is never reported.
TEST_F(CDiskWatcherTest, ReportsOnlyChanges)
{
    write_file(folder_ / "a.jpg", 2 * 1024 * 1024);
    auto watcher = start(10);
    ASSERT_TRUE(process_until([&] { return reports_.size() == 1; }));
    int calls = volume_.calls;
    ASSERT_TRUE(process_until([&] { return volume_.calls > calls + 3; }));
    EXPECT_EQ(reports_.size(), 1u);
    write_file(folder_ / "b.jpg", 1024 * 1024);
    ASSERT_TRUE(process_until([&] { return reports_.size() == 2; }));
    EXPECT_EQ(reports_[1].mb, 3);
    EXPECT_EQ(reports_[1].percent, 52u);
}

// Catches a first scan whose figures are both 0 reported anyway.
TEST_F(CDiskWatcherTest, NothingReportedWhileBothFiguresAreZero)
{
    volume_.free_bytes = 0;
    auto watcher = start(10);
    int calls = volume_.calls;
    ASSERT_TRUE(process_until([&] { return volume_.calls > calls + 3; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports_.empty());
}

// Catches a scan that follows a link to a parent folder and never ends, or counts a file
// more than once through a link.
TEST_F(CDiskWatcherTest, SymbolicLinkLoopEnds)
{
    write_file(folder_ / "sub" / "a.jpg", 1000);
    fs::create_directory_symlink(folder_, folder_ / "sub" / "up");
    fs::create_symlink(folder_ / "sub" / "a.jpg", folder_ / "link.jpg");
    auto watcher = CDiskWatcher::Start(0, volume_, [this] { return folder_; });
    EXPECT_EQ(watcher->folder_size(folder_), 1000u);
}

// Catches an unreadable or missing folder that is not counted as empty.
TEST_F(CDiskWatcherTest, MissingFolderCountsZero)
{
    auto watcher = CDiskWatcher::Start(0, volume_, [this] { return folder_; });
    EXPECT_EQ(watcher->folder_size(folder_ / "missing"), 0u);
}

// Catches a stop lost when it comes right after the start (the stop signal made on the new
// thread), and a thread left behind after Stop.
TEST_F(CDiskWatcherTest, StopRightAfterStartLeavesNoThread)
{
    for (int i = 0; i < 20; ++i) {
        auto watcher = start();
        watcher->Stop();
        EXPECT_FALSE(watcher->running());
        // A joined thread can linger in /proc for a moment; one that still runs stays.
        EXPECT_TRUE(process_until([] { return watcher_threads() == 0; }));
    }
    QCoreApplication::processEvents();
}

// Catches a Stop that waits for the minute's pause to end, or is unsafe to repeat.
TEST_F(CDiskWatcherTest, StopEndsTheWaitAndCanRepeat)
{
    auto watcher = start();
    ASSERT_TRUE(process_until([&] { return volume_.calls > 0; }));
    watcher->Stop();
    watcher->Stop();
    EXPECT_FALSE(watcher->running());
    EXPECT_EQ(watcher->exit_code(), 0u);
}

// Catches a watcher without a window that scans anyway or does not end by itself.
TEST_F(CDiskWatcherTest, NoWindowEndsAtOnceWithAllOnes)
{
    auto watcher = CDiskWatcher::Start(0, volume_, [this] { return folder_; });
    ASSERT_TRUE(process_until([&] { return !watcher->running(); }));
    watcher->Stop();
    EXPECT_EQ(watcher->exit_code(), CDiskWatcher::no_window_exit);
    EXPECT_EQ(volume_.calls, 0);
}

} // namespace
