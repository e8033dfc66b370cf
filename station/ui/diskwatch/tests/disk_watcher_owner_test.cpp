#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/ui/tests/gui_test_support.h"
#include "station/ui/diskwatch/disk_watcher_owner.h"

namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t gib = 1ull << 30;

class steady_volume : public disk_volume_i
{
  public:
    bool space(const fs::path&, std::uint64_t& total, std::uint64_t& free) override
    {
        total = 100 * gib;
        free = 60 * gib;
        return true;
    }
};

// Watcher threads alive in the process, by the name each one gives itself; other threads come
// and go with the toolkit and the tools.
std::size_t watcher_threads()
{
    std::size_t count = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "DiskWatcher")
            ++count;
    }
    return count;
}

// A joined thread can linger in /proc for a moment; one that still runs stays for good.
bool watchers_settle_at(std::size_t n)
{
    return process_until([n] { return watcher_threads() == n; });
}

// Watchers over a fake volume and an empty folder of the test's, each counted as it is made;
// their minute's pause keeps every one of them alive until it is stopped.
class DiskWatcherOwnerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window_ = window_registry::add([this](std::uint32_t id, std::uint64_t, std::int64_t) {
            if (id == CDiskWatcher::report_message)
                ++reports_;
        });
        owner_ = std::make_unique<disk_watcher_owner>([this](window_handle window) {
            ++made_;
            return CDiskWatcher::Start(window, volume_, [this] { return folder_; });
        });
    }
    void TearDown() override
    {
        owner_.reset();
        QCoreApplication::processEvents();
        window_registry::remove(window_);
    }

    steady_volume volume_;
    scoped_test_folder scratch_{"kelvane_diskwatch_owner"};
    const fs::path folder_ = scratch_.path();
    window_handle window_ = 0;
    int reports_ = 0; // user-interface thread
    std::atomic<int> made_ = 0;
    std::unique_ptr<disk_watcher_owner> owner_;
};

// Catches a second start that leaves the first watcher running beside the new one, a stop
// that leaves its thread behind, and a repeated stop that is not harmless.
TEST_F(DiskWatcherOwnerTest, OneWatcherAtATime)
{
    owner_->start(window_);
    owner_->start(window_);
    EXPECT_TRUE(owner_->running());
    ASSERT_TRUE(process_until([&] { return reports_ >= 1; }));
    EXPECT_TRUE(watchers_settle_at(1));
    owner_->stop();
    EXPECT_FALSE(owner_->running());
    EXPECT_TRUE(watchers_settle_at(0));
    owner_->stop();
    EXPECT_TRUE(watchers_settle_at(0));
}

// Catches the watcher left running when its owner goes (system stop deletes the dialog).
TEST_F(DiskWatcherOwnerTest, OwnerGoingStopsTheWatcher)
{
    owner_->start(window_);
    owner_.reset();
    EXPECT_TRUE(watchers_settle_at(0));
}

// The host thread's acquisition start and stop against the user-interface thread's system
// start and stop. Catches unguarded use of the watcher (a race under ThreadSanitizer, a
// double join or a lost thread), and a watcher leaked by a start and a stop that crossed.
TEST_F(DiskWatcherOwnerTest, StartsAndStopsFromTwoThreadsNeverRace)
{
    constexpr int rounds = 100;
    auto churn = [this] {
        for (int i = 0; i < rounds; ++i) {
            owner_->start(window_);
            owner_->running();
            owner_->stop();
        }
    };
    std::thread host(churn);
    churn();
    host.join();
    EXPECT_FALSE(owner_->running());
    EXPECT_TRUE(watchers_settle_at(0));
    EXPECT_EQ(made_, 2 * rounds);

    // Two starts that cross leave exactly one watcher.
    std::thread other([this] { owner_->start(window_); });
    owner_->start(window_);
    other.join();
    EXPECT_TRUE(owner_->running());
    EXPECT_TRUE(watchers_settle_at(1));
    owner_->stop();
    EXPECT_TRUE(watchers_settle_at(0));
}

} // namespace
