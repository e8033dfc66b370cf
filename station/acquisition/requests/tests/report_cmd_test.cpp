#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/composite_cmd_proxy.h"
#include "station/acquisition/requests/report_cmd.h"
#include "station/acquisition/requests/report_target.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/core/globals/process_global.h"

namespace {

// Records every call, and whether the registry already held the id when served was called.
class recording_target : public report_target
{
  public:
    void report_failed(std::uint32_t id) override
    {
        calls.push_back("failed " + std::to_string(id));
    }
    void report_served(std::uint32_t id, std::int32_t position) override
    {
        auto* registry = process_global<stored_frame_registry>::get();
        marked_before_served = registry && registry->contains(id);
        calls.push_back("served " + std::to_string(id) + " " + std::to_string(position));
    }
    void report_covered(std::uint32_t id, std::uint32_t covering_id) override
    {
        calls.push_back("covered " + std::to_string(id) + " " + std::to_string(covering_id));
    }

    std::vector<std::string> calls;
    bool marked_before_served = false;
};

class ReportCmdTest : public ::testing::Test
{
  protected:
    void TearDown() override { report_cmd::clear_target(); }

    stored_frame_registry& registry() { return registry_global_.object(); }

    process_global<stored_frame_registry> registry_global_;
    recording_target target_;
};

report_cmd served_report(std::uint32_t id, std::int32_t position)
{
    report_cmd r;
    r.set_id(id);
    r.set_position(position);
    r.set_served(1);
    r.set_failed(0);
    return r;
}

} // namespace

// Catches reports that mark the registry or call anything while no target is set.
TEST_F(ReportCmdTest, WithoutTargetNothingHappensAndResultIsTrue)
{
    report_cmd r = served_report(7, 1032);
    EXPECT_TRUE(r.do_cmd());
    EXPECT_FALSE(registry().contains(7));
    EXPECT_TRUE(target_.calls.empty());
}

// Catches the registry being marked after the host hears of the image (a display request
// arriving right after the report would find nothing).
TEST_F(ReportCmdTest, ServedMarksRegistryBeforeTargetIsCalled)
{
    report_cmd::set_target(&target_);
    report_cmd r = served_report(7, 1032);
    EXPECT_TRUE(r.do_cmd());
    EXPECT_TRUE(target_.marked_before_served);
    EXPECT_TRUE(registry().contains(7));
    EXPECT_EQ(target_.calls, std::vector<std::string>{"served 7 1032"});
}

// Catches a covered report also counted as served: only report_covered, no registry mark.
TEST_F(ReportCmdTest, CoveredGoesToCoveredOnlyAndMarksNothing)
{
    report_cmd::set_target(&target_);
    report_cmd r;
    r.set_id(8);
    r.mark_covered();
    r.set_covering_id(7);
    EXPECT_TRUE(r.do_cmd());
    EXPECT_FALSE(registry().contains(8));
    EXPECT_EQ(target_.calls, std::vector<std::string>{"covered 8 7"});
}

// Catches a failed report that marks the registry or reaches the wrong operation.
TEST_F(ReportCmdTest, FailedGoesToFailedAndMarksNothing)
{
    report_cmd::set_target(&target_);
    report_cmd r;
    r.set_id(9);
    r.set_position(840);
    r.set_failed(1);
    EXPECT_TRUE(r.do_cmd());
    EXPECT_FALSE(registry().contains(9));
    EXPECT_EQ(target_.calls, std::vector<std::string>{"failed 9"});
}

// Catches a clone that loses a field: the server runs clones through a composite, never the
// command it built.
TEST_F(ReportCmdTest, CloneRunThroughCompositeCarriesEveryField)
{
    report_cmd::set_target(&target_);
    report_cmd covered;
    covered.set_id(3);
    covered.mark_covered();
    covered.set_covering_id(2);
    std::unique_ptr<clonable_cmd> copy(served_report(4, -17).clone());
    EXPECT_EQ(static_cast<report_cmd&>(*copy).position(), -17);
    composite_cmd_proxy proxy;
    proxy.add(covered);
    proxy.add(*copy);
    EXPECT_TRUE(proxy.do_cmd());
    EXPECT_EQ(target_.calls, (std::vector<std::string>{"covered 3 2", "served 4 -17"}));
}

// Catches reports reaching a target after clear_target: a cleared target gets no more calls.
TEST_F(ReportCmdTest, ClearTargetStopsDelivery)
{
    report_cmd::set_target(&target_);
    report_cmd::clear_target();
    EXPECT_TRUE(served_report(1, 1).do_cmd());
    EXPECT_TRUE(target_.calls.empty());
}

namespace {

// Blocks inside report_served until released, so a clear can be raced against a call.
class blocking_target : public report_target
{
  public:
    void report_failed(std::uint32_t) override {}
    void report_covered(std::uint32_t, std::uint32_t) override {}
    void report_served(std::uint32_t, std::int32_t) override
    {
        std::unique_lock lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [this] { return released; });
    }

    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool released = false;
};

} // namespace

// Catches clear_target returning while a worker thread is still inside the target's call: the
// shell deletes its target right after clearing it.
TEST_F(ReportCmdTest, ClearTargetWaitsForReportInProgress)
{
    blocking_target target;
    report_cmd::set_target(&target);
    std::thread reporter([] { served_report(5, 5).do_cmd(); });
    {
        std::unique_lock lock(target.mutex);
        ASSERT_TRUE(
            target.cv.wait_for(lock, std::chrono::seconds(30), [&] { return target.entered; }));
    }
    std::atomic<bool> cleared{false};
    std::thread clearer([&] {
        report_cmd::clear_target();
        cleared = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(cleared.load());
    {
        std::lock_guard lock(target.mutex);
        target.released = true;
    }
    target.cv.notify_all();
    reporter.join();
    clearer.join();
    EXPECT_TRUE(cleared.load());
}
