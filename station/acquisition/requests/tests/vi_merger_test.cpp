#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/positions/vtracker.h"
#include "station/acquisition/requests/vi_merger.h"

namespace {

std::string describe(const merge_record& r)
{
    return std::to_string(r.kind) + ":" + std::to_string(r.id) + " (" +
           std::to_string(r.segment.first()) + "," + std::to_string(r.segment.last()) + ") c" +
           std::to_string(r.covering_id) + " s" + std::to_string(r.side);
}

std::vector<std::string> drain(vi_merger& merger)
{
    std::vector<std::string> out;
    for (merge_record r = merger.next_result(); r.kind != merge_record::none;
         r = merger.next_result())
        out.push_back(describe(r));
    return out;
}

// A tracker at line 2000 going forward (six positions per line).
class ViMergerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        tracker_.update_position(2000 * 6);
        merger_.init(&tracker_, 384, 0.3, 1);
    }
    void move_to(std::uint32_t line) { tracker_.update_position(static_cast<int>(line) * 6); }

    VTracker tracker_;
    vi_merger merger_;
};

} // namespace

// Catches a group decided too early, the wrong cover, or a frame not centred on the group.
TEST_F(ViMergerTest, GroupIsDecidedOnceVehicleIsFarPast)
{
    merger_.add_request(1, 1000, 64);
    merger_.add_request(2, 1100, 64);
    EXPECT_EQ(merger_.pending_count(), 2u);
    move_to(1163 + 5760);
    EXPECT_TRUE(drain(merger_).empty());
    move_to(1163 + 5761);
    EXPECT_EQ(drain(merger_),
              (std::vector<std::string>{"2:2 (1100,1163) c1 s1", "1:1 (889,1272) c0 s1"}));
    EXPECT_EQ(merger_.pending_count(), 0u);
}

// Catches a group grown beyond the window: the request that would widen it past 269 opens
// the next group.
TEST_F(ViMergerTest, GroupStopsAtWindowLength)
{
    merger_.add_request(1, 1000, 64);
    merger_.add_request(2, 1205, 64);
    merger_.add_request(3, 1300, 64);
    move_to(1363 + 5761);
    // 1..2 spans (1000, 1268), 269: covered; adding 3 would make 364, so 3 stays pending and
    // is then handed out alone.
    EXPECT_EQ(drain(merger_),
              (std::vector<std::string>{"2:2 (1205,1268) c1 s1", "1:1 (942,1325) c0 s1",
                                        "1:3 (1139,1522) c0 s1"}));
    EXPECT_EQ(merger_.pending_count(), 0u);
}

// Catches pending requests kept in arrival order instead of track order.
TEST_F(ViMergerTest, PendingIsSortedAlongTravel)
{
    merger_.add_request(2, 1100, 64);
    merger_.add_request(1, 1000, 64);
    move_to(1163 + 5761);
    EXPECT_EQ(drain(merger_),
              (std::vector<std::string>{"2:2 (1100,1163) c1 s1", "1:1 (889,1272) c0 s1"}));
}

// Catches a lone request never handed out, or handed out with its own length.
TEST_F(ViMergerTest, LoneRequestFarBehindIsAcquired)
{
    merger_.add_request(4, 1000, 64);
    move_to(1063 + 5761);
    EXPECT_EQ(drain(merger_), std::vector<std::string>{"1:4 (839,1222) c0 s1"});
}

// Catches a reversal that keeps or reorders the pending requests.
TEST_F(ViMergerTest, ReversalDropsPendingInOrder)
{
    merger_.add_request(1, 1000, 64);
    merger_.add_request(2, 1100, 64);
    merger_.add_request(3, 1200, 64);
    move_to(1990);
    merger_.add_request(9, 1500, 64);
    EXPECT_EQ(drain(merger_),
              (std::vector<std::string>{"3:1 (0,0) c0 s1", "3:2 (0,0) c0 s1", "3:3 (0,0) c0 s1"}));
    EXPECT_EQ(merger_.pending_count(), 1u);
}

// Catches reset dropping requests while the direction is unchanged, or keeping them after a
// reversal.
TEST_F(ViMergerTest, ResetDropsOnlyAfterReversal)
{
    merger_.add_request(1, 1000, 64);
    merger_.reset();
    EXPECT_EQ(merger_.pending_count(), 1u);
    move_to(1990);
    merger_.reset();
    EXPECT_EQ(merger_.pending_count(), 0u);
    EXPECT_EQ(drain(merger_), std::vector<std::string>{"3:1 (0,0) c0 s1"});
}

// Catches the overload limit being off by one.
TEST_F(ViMergerTest, OverloadedAboveThirtyPending)
{
    for (std::uint32_t id = 1; id <= 30; ++id)
        merger_.add_request(id, 1000 + id, 64);
    EXPECT_FALSE(merger_.is_overloaded());
    merger_.add_request(31, 1031, 64);
    EXPECT_TRUE(merger_.is_overloaded());
}

// Catches a dropped-kind record losing the request's id or segment.
TEST(MergeRequestTest, BuildsStretchPerDirectionAndRecord)
{
    const merge_request forward(7, 1000, 64, true);
    EXPECT_EQ(forward.segment, line_segment(1000, 1063));
    const merge_request backward(7, 1000, 64, false);
    EXPECT_EQ(backward.segment, line_segment(936, 999));
    const merge_record r = forward.to_record();
    EXPECT_EQ(r.id, 7u);
    EXPECT_EQ(r.kind, merge_record::dropped);
    EXPECT_EQ(r.segment, line_segment(1000, 1063));
}
