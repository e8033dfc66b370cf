#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/positions/vtracker.h"
#include "station/acquisition/requests/high_speed_merger.h"
#include "station/acquisition/requests/tests/requests_test_support.h"

namespace {

// One encoder position per line at PPI 96 is six positions, so a line l is position 6 l.
constexpr std::int32_t positions_per_line = 6;

// A tracker travelling in the given direction, standing at the line.
void place(VTracker& tracker, bool forward, std::uint32_t line)
{
    if (!forward)
        tracker.update_position(static_cast<std::int32_t>(line + 100000) * positions_per_line);
    tracker.update_position(static_cast<std::int32_t>(line) * positions_per_line);
}

void move_to(VTracker& tracker, std::uint32_t line)
{
    tracker.update_position(static_cast<std::int32_t>(line) * positions_per_line);
}

std::string describe(const merge_record& r)
{
    switch (r.kind) {
    case merge_record::acquire:
        return "acq " + std::to_string(r.id) + " " + std::to_string(r.segment.first()) + " " +
               std::to_string(r.segment.last()) + " s" + std::to_string(r.side);
    case merge_record::covered:
        return "cov " + std::to_string(r.id) + " by " + std::to_string(r.covering_id) + " s" +
               std::to_string(r.side);
    case merge_record::none:
        return r.id == 0 && r.covering_id == 0 && r.segment.is_point_at(0) && r.side == 0
                   ? "none"
                   : "dirty none";
    default:
        return "kind " + std::to_string(r.kind);
    }
}

// add: request (id, position, length); move: tracker to line a; poll: one next_result.
struct step
{
    enum op_code
    {
        add,
        move,
        poll,
    } op;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
};

step add(std::uint32_t id, std::uint32_t position, std::uint32_t length)
{
    return {step::add, id, position, length};
}
step move(std::uint32_t line)
{
    return {step::move, line};
}
step poll()
{
    return {step::poll};
}

struct merger_case
{
    std::string name;
    bool forward;
    std::vector<step> steps;
    std::vector<std::string> results;
};

// Every row starts at line 5000 with window length 269 and side 1. With length 64 a request at
// p has its centre at p + 31; request 7 at 1000 opens the window (897, 1165).
const std::vector<merger_case> merger_cases = {
    {"CoveredThenOpenHandedOutWhenNextFallsOutside",
     true,
     {add(7, 1000, 64), add(8, 1100, 64), poll(), add(9, 1200, 64), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 1000 1063 s1", "none"}},
    {"CentreOnLowerWindowEndIsCovered",
     true,
     {add(7, 1000, 64), add(8, 866, 64), poll(), poll()},
     {"cov 8 by 7 s1", "none"}},
    {"CentreOnUpperWindowEndIsCovered",
     true,
     {add(7, 1000, 64), add(8, 1134, 64), poll(), poll()},
     {"cov 8 by 7 s1", "none"}},
    {"CentreJustBelowWindowOpensNewGroup",
     true,
     {add(7, 1000, 64), add(8, 865, 64), poll(), poll()},
     {"acq 7 1000 1063 s1", "none"}},
    {"CentreJustAboveWindowOpensNewGroup",
     true,
     {add(7, 1000, 64), add(8, 1135, 64), add(9, 1165, 64), poll(), poll(), poll()},
     {"acq 7 1000 1063 s1", "cov 9 by 8 s1", "none"}},
    {"BackwardSegmentEndsBeforePosition",
     false,
     {add(7, 1000, 64), move(5000 - 2001), poll(), poll()},
     {"acq 7 936 999 s1", "none"}},
    {"ForwardDistance2000DoesNotFlush", true, {add(7, 1000, 64), move(7000), poll()}, {"none"}},
    {"ForwardDistance2001Flushes",
     true,
     {add(7, 1000, 64), move(7000), poll(), move(7001), poll(), poll()},
     {"none", "acq 7 1000 1063 s1", "none"}},
    {"BackwardDistance2000DoesNotFlush", true, {add(7, 1000, 64), move(3000), poll()}, {"none"}},
    {"BackwardDistance2001Flushes",
     true,
     {add(7, 1000, 64), move(3000), poll(), move(2999), poll(), poll()},
     {"none", "acq 7 1000 1063 s1", "none"}},
    // After the flip, request 8 takes its segment backward (1036, 1099), centre 1067, which
    // still falls into request 7's window: the window is not moved by the new direction.
    {"DirectionFlipKeepsOpenWindow",
     true,
     {add(7, 1000, 64), move(4999), add(8, 1100, 64), add(9, 1230, 64), poll(), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 1000 1063 s1", "none"}},
    // Backward travel: request 9 at 1200 has the segment (1136, 1199), centre 1167, outside
    // (897, 1165) seen from the backward request 7 at 1063 with segment (999, 1062).
    {"DirectionFlipReadsDirectionPerRequest",
     false,
     {add(7, 1063, 64), add(9, 1200, 64), poll(), poll()},
     {"acq 7 999 1062 s1", "none"}},
    // Length 0 makes the segment (p, p - 1); its window is still 269 long around the centre.
    {"LengthZero",
     true,
     {add(7, 1000, 0), add(8, 1133 - 31, 64), add(9, 1134 - 31, 64), poll(), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 1000 999 s1", "none"}},
    {"LengthOne",
     true,
     {add(7, 1000, 1), add(8, 1134 - 31, 64), add(9, 1135 - 31, 64), poll(), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 1000 1000 s1", "none"}},
    // Length 384: centre 1191, window (1057, 1325).
    {"Length384",
     true,
     {add(7, 1000, 384), add(8, 1057 - 31, 64), add(9, 1056 - 31, 64), poll(), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 1000 1383 s1", "none"}},
    // Length 385: centre 1192, window (1058, 1326).
    {"Length385",
     true,
     {add(7, 1000, 385), add(8, 1326 - 31, 64), add(9, 1327 - 31, 64), poll(), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 1000 1384 s1", "none"}},
    // At either end of the 32-bit range the window covers only the positions near the request
    // on the circle of 2^32 positions: across the end, never the stored track far from it.
    {"LowestEndCoversOnlyNearIt",
     true,
     {add(7, 0x80000000u, 64), add(8, 0x80000000u + 50, 64), add(9, 2000, 64), add(10, 4000, 64),
      poll(), poll(), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 -2147483648 -2147483585 s1", "acq 9 2000 2063 s1", "none"}},
    {"LowestEndPlus100CoversOnlyNearIt",
     true,
     {add(7, 0x80000000u + 100, 64), add(8, 2000, 64), add(9, 4000, 64), poll(), poll(), poll()},
     {"acq 7 -2147483548 -2147483485 s1", "acq 8 2000 2063 s1", "none"}},
    // Centre 2^31 + 30, window (2^31 - 104, 2^31 + 164) across the end of the range; below 0
    // a centre is truncated toward zero, so a request at p there has its centre at p + 32.
    {"HighestEndWrapsOntoTheLowest",
     true,
     {add(7, 0x7FFFFFFFu, 64), add(8, 0x80000000u + 164 - 32, 64),
      add(9, 0x80000000u + 165 - 32, 64), add(10, 2000, 64), poll(), poll(), poll(), poll()},
     {"cov 8 by 7 s1", "acq 7 2147483647 -2147483586 s1", "acq 9 -2147483515 -2147483452 s1",
      "none"}},
    {"HighestEndMinus200CoversOnlyNearIt",
     true,
     {add(7, 0x7FFFFFFFu - 200, 64), add(8, 2000, 64), add(9, 4000, 64), poll(), poll(), poll()},
     {"acq 7 2147483447 2147483510 s1", "acq 8 2000 2063 s1", "none"}},
    // Backward a request at the lowest position starts 64 before it, at the highest end.
    {"BackwardLowestEndCoversOnlyNearIt",
     false,
     {add(7, 0x80000000u, 64), add(8, 2000, 64), add(9, 4000, 64), poll(), poll(), poll()},
     {"acq 7 2147483584 2147483647 s1", "acq 8 1936 1999 s1", "none"}},
};

void PrintTo(const merger_case& c, std::ostream* os)
{
    *os << c.name;
}

class HighSpeedMergerCaseTest : public testing::TestWithParam<merger_case>
{
};

} // namespace

// Catches wrong window ends, wrong segments per direction, a flush at or before the distance
// limit, and a window moved by a later direction change.
TEST_P(HighSpeedMergerCaseTest, HandsOutExpectedDecisions)
{
    const merger_case& c = GetParam();
    VTracker tracker;
    place(tracker, c.forward, 5000);
    high_speed_merger merger;
    merger.init(&tracker, 384, 0.3, 1);
    std::vector<std::string> results;
    for (const step& s : c.steps) {
        if (s.op == step::add)
            merger.add_request(s.a, s.b, s.c);
        else if (s.op == step::move)
            move_to(tracker, s.a);
        else
            results.push_back(describe(merger.next_result()));
    }
    EXPECT_EQ(results, c.results);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HighSpeedMergerCaseTest, testing::ValuesIn(merger_cases),
                         [](const auto& info) { return info.param.name; });

// Catches a window length of 268 or 270 from rounding the covered share instead of truncating.
TEST(HighSpeedMergerTest, WindowLengthTruncatesCoveredShare)
{
    VTracker tracker;
    high_speed_merger merger;
    merger.init(&tracker, 384, 0.3, 0);
    EXPECT_EQ(merger.window_length(), 269u);
    EXPECT_FALSE(merger.is_overloaded());
    EXPECT_EQ(merger.pending_count(), 0u);
}

// Catches the second camera's records carrying the first camera's side.
TEST(HighSpeedMergerTest, RecordsCarrySideOfMerger)
{
    VTracker tracker;
    place(tracker, true, 5000);
    high_speed_merger merger;
    merger.init(&tracker, 384, 0.3, 0);
    merger.add_request(7, 1000, 64);
    merger.add_request(8, 1100, 64);
    merger.add_request(9, 1200, 64);
    EXPECT_EQ(describe(merger.next_result()), "cov 8 by 7 s0");
    EXPECT_EQ(describe(merger.next_result()), "acq 7 1000 1063 s0");
}

// Catches the 2000-unit test overflowing: with the stamp and the line 2^31 apart the signed
// difference is INT32_MIN, whose size must still count as far away.
TEST(HighSpeedMergerTest, MostNegativeDistanceFlushes)
{
    VTracker tracker;
    tracker.set_ppi(16);
    tracker.update_position(0x7FFFFFFF);
    high_speed_merger merger;
    merger.init(&tracker, 384, 0.3, 1);
    merger.add_request(7, 1000, 64);
    tracker.update_position(-1);
    // Lines 0x7FFFFFFF and 0xFFFFFFFF: the stamp minus the line is 0x80000000.
    EXPECT_EQ(describe(merger.next_result()), "acq 7 1000 1063 s1");
}

class HighSpeedMergerResetTest : public temp_dir_test
{
};

// Catches reset leaving queued decisions or the open window behind, and a loss the log does
// not show: the host hears nothing, so the session log must name every dropped id.
TEST_F(HighSpeedMergerResetTest, DropsEverythingAndLogsEachId)
{
    start_session_log();
    VTracker tracker;
    place(tracker, true, 5000);
    high_speed_merger merger;
    merger.init(&tracker, 384, 0.3, 1);
    merger.add_request(7, 1000, 64);
    merger.add_request(8, 1100, 64);
    merger.add_request(9, 1200, 64);
    merger.reset();
    EXPECT_EQ(describe(merger.next_result()), "none");
    move_to(tracker, 9000);
    EXPECT_EQ(describe(merger.next_result()), "none");
    merger.add_request(20, 1100, 64);
    merger.add_request(21, 5000, 64);
    EXPECT_EQ(describe(merger.next_result()), "acq 20 1100 1163 s1");
    const std::string log = session_log_text();
    for (const char* id : {"7", "8", "9"})
        EXPECT_NE(log.find(std::string("Image request ") + id + " dropped"), std::string::npos)
            << id << " in\n"
            << log;
}

namespace {

struct issued
{
    line_segment segment;
};

} // namespace

// Catches lost or doubled ids, a covered record after its covering one, groups out of order
// and windows of the wrong size, over random request streams with the vehicle moving on.
TEST(HighSpeedMergerTest, RandomStreamsHandEachIdOutOnceInOrder)
{
    std::mt19937 random(12345);
    for (int run = 0; run < 200; ++run) {
        VTracker tracker;
        std::uint32_t line = 5000;
        place(tracker, true, line);
        high_speed_merger merger;
        merger.init(&tracker, 384, 0.3, 1);
        std::map<std::uint32_t, issued> requests;
        std::vector<merge_record> out;
        const int count = 1 + static_cast<int>(random() % 60);
        std::uint32_t position = 1000;
        for (std::uint32_t id = 1; id <= static_cast<std::uint32_t>(count); ++id) {
            position += random() % 200;
            const std::uint32_t length = random() % 400;
            requests[id] = {line_segment(static_cast<std::int32_t>(position),
                                         static_cast<std::int32_t>(position + length - 1))};
            merger.add_request(id, position, length);
            line += random() % 800;
            move_to(tracker, line);
            for (merge_record r = merger.next_result(); r.kind != merge_record::none;
                 r = merger.next_result())
                out.push_back(r);
        }
        move_to(tracker, line + 2001);
        for (merge_record r = merger.next_result(); r.kind != merge_record::none;
             r = merger.next_result())
            out.push_back(r);

        std::map<std::uint32_t, int> seen;
        std::map<std::uint32_t, std::size_t> acquired_at;
        std::uint32_t last_group = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const merge_record& r = out[i];
            ++seen[r.id];
            if (r.kind == merge_record::acquire) {
                EXPECT_GT(r.id, last_group) << "run " << run;
                last_group = r.id;
                acquired_at[r.id] = i;
                EXPECT_EQ(r.segment, requests[r.id].segment);
            } else {
                ASSERT_EQ(r.kind, merge_record::covered);
                EXPECT_EQ(acquired_at.count(r.covering_id), 0u) << "covered after its cover";
                EXPECT_LT(r.covering_id, r.id);
                line_segment window = requests[r.covering_id].segment;
                window.resize_around_centre(269);
                EXPECT_EQ(window.length(), 269u);
                EXPECT_TRUE(window.contains(requests[r.id].segment.centre()));
            }
        }
        ASSERT_EQ(seen.size(), requests.size()) << "run " << run;
        for (const auto& [id, n] : seen)
            EXPECT_EQ(n, 1) << "id " << id;
        for (const merge_record& r : out) {
            if (r.kind == merge_record::covered) {
                EXPECT_EQ(acquired_at.count(r.covering_id), 1u);
            }
        }
    }
}

// Catches unguarded state between the request-delivering and the merger-poll threads: every
// id comes out exactly once while both run at the same time (run under the thread sanitizer).
TEST(HighSpeedMergerTest, ConcurrentAddAndPollLoseNothing)
{
    VTracker tracker;
    place(tracker, true, 5000);
    high_speed_merger merger;
    merger.init(&tracker, 384, 0.3, 1);
    constexpr std::uint32_t count = 3000;
    std::atomic<bool> added{false};
    std::vector<int> seen(count + 1, 0);
    std::thread poller([&] {
        for (;;) {
            const bool last_round = added.load();
            for (merge_record r = merger.next_result(); r.kind != merge_record::none;
                 r = merger.next_result())
                ++seen[r.id];
            if (last_round)
                return;
        }
    });
    for (std::uint32_t id = 1; id <= count; ++id)
        merger.add_request(id, 1000 + 150 * id, 64);
    tracker.update_position((5000 + 1000 + 150 * count) * positions_per_line);
    added = true;
    poller.join();
    for (std::uint32_t id = 1; id <= count; ++id)
        EXPECT_EQ(seen[id], 1) << id;
}
