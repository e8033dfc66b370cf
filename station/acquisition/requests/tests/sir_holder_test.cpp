#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/requests/sir_holder.h"
#include "station/acquisition/requests/sir_merger.h"

// Packed fields are compared through a unary plus: the assertions bind references, which a
// packed field cannot take.
namespace {

image_request at(std::uint32_t id, std::int32_t position, std::uint32_t length,
                 std::uint8_t side = 1)
{
    image_request r;
    r.id = id;
    r.position = position;
    r.length = length;
    r.side = side;
    r.second_position = static_cast<std::uint32_t>(position);
    return r;
}

std::vector<image_request> take_all(sir_merger& merger)
{
    std::vector<image_request> out;
    image_request r;
    while (merger.take(r))
        out.push_back(r);
    return out;
}

} // namespace

// Catches the grown request's length or the covered request's marks being wrong.
TEST(SirMergerTest, NearbyRequestIsCoveredAndCurrentGrows)
{
    sir_merger merger(500);
    merger.add(at(1, 1000, 100));
    merger.add(at(2, 1200, 100));
    EXPECT_TRUE(merger.finish());
    const auto out = take_all(merger);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(+out[0].id, 2u);
    EXPECT_EQ(+out[0].covering_id, 1u);
    EXPECT_EQ(+out[0].position, 0);
    EXPECT_EQ(+out[0].length, 0u);
    EXPECT_EQ(+out[0].second_position, 0u);
    EXPECT_EQ(+out[1].id, 1u);
    EXPECT_EQ(+out[1].position, 1000);
    EXPECT_EQ(+out[1].length, 301u);
}

// Catches a union beyond the max length being merged anyway.
TEST(SirMergerTest, FarRequestStartsNewCurrent)
{
    sir_merger merger(200);
    merger.add(at(1, 1000, 100));
    merger.add(at(2, 1200, 100));
    EXPECT_TRUE(merger.finish());
    const auto out = take_all(merger);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(+out[0].id, 1u);
    EXPECT_EQ(+out[0].length, 100u);
    EXPECT_EQ(+out[1].id, 2u);
    EXPECT_EQ(+out[1].covering_id, 0u);
    EXPECT_FALSE(merger.finish());
}

// Catches offers of the other side or beyond the gap joining the run.
TEST(SirHolderTest, OfferKeepsSideAndGap)
{
    sir_holder holder(1, 500, 1000, 300);
    holder.set_max_gap(300);
    EXPECT_TRUE(holder.offer(at(1, 1000, 100)));
    EXPECT_FALSE(holder.offer(at(2, 1050, 100, 0)));
    EXPECT_TRUE(holder.offer(at(3, 1250, 100)));
    EXPECT_FALSE(holder.offer(at(4, 2000, 100)));
    EXPECT_EQ(holder.extent(), line_segment(1000, 1350));
}

// Catches a run not sorted by position or not emptied by flush.
TEST(SirHolderTest, FlushMergesRunInPositionOrder)
{
    sir_holder holder(1, 500, 1000, 300);
    holder.set_max_gap(300);
    ASSERT_TRUE(holder.offer(at(2, 1200, 100)));
    ASSERT_TRUE(holder.offer(at(1, 1000, 100)));
    EXPECT_TRUE(holder.flush());
    EXPECT_TRUE(holder.is_near(123456));
    image_request r;
    ASSERT_TRUE(holder.take(r));
    EXPECT_EQ(+r.id, 2u);
    EXPECT_EQ(+r.covering_id, 1u);
    ASSERT_TRUE(holder.take(r));
    EXPECT_EQ(+r.id, 1u);
    EXPECT_EQ(+r.length, 301u);
    EXPECT_FALSE(holder.take(r));
}

// Catches the flush length ignoring the merge length, and is_near measured from the wrong end.
TEST(SirHolderTest, LengthAndNearness)
{
    sir_holder holder(1, 400, 0, 0);
    holder.set_merge_length(100);
    EXPECT_EQ(holder.merge_length(), 100u);
    holder.set_flush_length(3);
    holder.set_max_gap(200);
    ASSERT_TRUE(holder.offer(at(1, 1000, 150)));
    EXPECT_FALSE(holder.is_long());
    ASSERT_TRUE(holder.offer(at(2, 1150, 150)));
    EXPECT_TRUE(holder.is_long());
    EXPECT_TRUE(holder.is_near(1200));
    EXPECT_FALSE(holder.is_near(1201));
    EXPECT_TRUE(holder.is_near(800));
}
