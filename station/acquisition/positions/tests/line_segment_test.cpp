/*
 * Checks line_segment in three layers. Tables of named cases cover size queries, membership and
 * operations that change or derive a segment, each run by one parameterised test. Two plain tests
 * then cover shared ends and reaching beyond an end. Property tests finally draw random pairs,
 * many close to the 32-bit limits, and check rules that must hold for every pair, such as symmetry
 * or the pieces of a cut making up the whole. To add a table case, add a row; the test body stays
 * as it is.
 */
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/positions/line_segment.h"

namespace {

struct query_case
{
    // Becomes part of the test's name, so it must be unique within the table and made of letters
    // and digits.
    std::string name;
    line_segment seg;
    // Kept beside length because the two differ for a descending segment and for lengths above
    // INT_MAX.
    std::int32_t signed_length;
    std::uint32_t length;
    std::int32_t centre;
    std::int32_t direction;
    bool ascending;
};

class LineSegmentQueryTest : public testing::TestWithParam<query_case>
{
};

// Catches lengths off by one, a centre rounded toward minus infinity and sums that overflow
// near the 32-bit limits.
TEST_P(LineSegmentQueryTest, SizeAndDirection)
{
    const query_case& c = GetParam();
    EXPECT_EQ(c.seg.signed_length(), c.signed_length);
    EXPECT_EQ(c.seg.length(), c.length);
    EXPECT_EQ(c.seg.centre(), c.centre);
    EXPECT_EQ(c.seg.direction(), c.direction);
    EXPECT_EQ(c.seg.is_ascending(), c.ascending);
}

// The last two rows hold lengths that do not fit a signed 32-bit value. INT_MAX..0 has 0x80000000
// positions, whose negation is INT_MIN. INT_MIN..INT_MAX - 1 has one position fewer than the whole
// range, so its signed length reads -1, and its ends add up to -2, which puts the centre at -1.
const std::vector<query_case> query_cases = {
    {"Point", {5, 5}, 1, 1, 5, 0, true},
    {"Descending", {10, 1}, -10, 10, 5, -1, false},
    {"CentreTruncatesTowardZero", {-3, 0}, 4, 4, -1, 1, true},
    {"NearIntMax", {INT_MAX - 9, INT_MAX}, 10, 10, INT_MAX - 5, 1, true},
    {"NearIntMin", {INT_MIN, INT_MIN + 9}, 10, 10, INT_MIN + 5, 1, true},
    {"DescendingFromIntMax", {INT_MAX, 0}, INT_MIN, 0x80000000u, INT_MAX / 2, -1, false},
    {"AlmostWholeRange", {INT_MIN, INT_MAX - 1}, -1, 0xFFFFFFFFu, -1, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Table, LineSegmentQueryTest, testing::ValuesIn(query_cases),
                         [](const auto& info) { return info.param.name; });

// Exactly one of the three flags is true in each row, since a position lies before, in or after a
// segment.
struct membership_case
{
    std::string name;
    line_segment seg;
    std::int32_t p;
    bool contains;
    bool before;
    bool after;
};

class LineSegmentMembershipTest : public testing::TestWithParam<membership_case>
{
};

// Catches membership tests that ignore the direction of travel.
TEST_P(LineSegmentMembershipTest, ContainsBeforeAfter)
{
    const membership_case& c = GetParam();
    EXPECT_EQ(c.seg.contains(c.p), c.contains);
    EXPECT_EQ(c.seg.is_before(c.p), c.before);
    EXPECT_EQ(c.seg.is_after(c.p), c.after);
}

// The rows at INT_MAX and INT_MIN would fail with a comparison that steps one beyond an end, as
// that step has no room there.
const std::vector<membership_case> membership_cases = {
    {"PointItself", {5, 5}, 5, true, false, false},
    {"PointBelow", {5, 5}, 4, false, true, false},
    {"DescendingLowEnd", {10, 1}, 1, true, false, false},
    {"DescendingHighEnd", {10, 1}, 10, true, false, false},
    {"DescendingAboveStart", {10, 1}, 11, false, true, false},
    {"DescendingBelowEnd", {10, 1}, 0, false, false, true},
    {"AscendingAtIntMax", {INT_MAX - 1, INT_MAX}, INT_MAX, true, false, false},
    {"AscendingAtIntMin", {INT_MIN, INT_MIN + 1}, INT_MIN, true, false, false},
    {"BeforeAtIntMin", {INT_MIN + 1, 0}, INT_MIN, false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Table, LineSegmentMembershipTest, testing::ValuesIn(membership_cases),
                         [](const auto& info) { return info.param.name; });

// Result is what the operation hands back and after is what it leaves in the segment. Keeping them
// apart shows whether an operation works in place or on a copy.
struct change_case
{
    std::string name;
    line_segment seg;
    // Takes the segment by reference so that its changes can be seen afterwards.
    std::function<line_segment(line_segment&)> op;
    line_segment result;
    line_segment after;
};

class LineSegmentChangeTest : public testing::TestWithParam<change_case>
{
};

// Catches wrong ends, wrong directions and operations that change the segment when they must not.
TEST_P(LineSegmentChangeTest, ResultAndSegmentAfterwards)
{
    const change_case& c = GetParam();
    // Parameters are const and shared with the table, so the operation gets a copy of its own.
    line_segment s = c.seg;
    // The operation has to run before the comparison with c.after below.
    EXPECT_EQ(c.op(s), c.result);
    EXPECT_EQ(s, c.after);
}

// Packs a bool into a point, 1..1 for true and 0..0 for false, so that operations answering yes or
// no fit the same table.
line_segment as_segment(bool b)
{
    return line_segment(b ? 1 : 0);
}

// Rows that return s itself list the same segment twice. In the other rows the first segment is
// the answer and the second tells whether the original was changed.
const std::vector<change_case> change_cases = {
    {"ResizeAroundCentreOfPoint",
     {100, 100},
     [](line_segment& s) {
         s.resize_around_centre(269);
         return s;
     },
     {-34, 234},
     {-34, 234}},
    {"ResizeAroundCentreDescending",
     {100, 99},
     [](line_segment& s) {
         // The centre is 199 / 2 = 99, so first is 99 + 134 = 233 and last is 233 - 269 + 1 = -35.
         s.resize_around_centre(269);
         return s;
     },
     {233, -35},
     {233, -35}},
    {"ResizeAroundCentreEvenHoldsHalfBefore",
     {0, 0},
     [](line_segment& s) {
         // An even length cannot be split evenly round the centre: 128 positions go before it, and
         // the centre with 127 more makes up the rest.
         s.resize_around_centre(256);
         return s;
     },
     {-128, 127},
     {-128, 127}},
    {"ShrinkEndsSpanNotGreater",
     {0, 4},
     [](line_segment& s) { return as_segment(s.shrink_ends(4)); },
     line_segment(0),
     {0, 4}},
    {"ShrinkEndsSpanGreater",
     {0, 5},
     [](line_segment& s) { return as_segment(s.shrink_ends(4)); },
     line_segment(1),
     {2, 3}},
    {"ShrinkEndsDescending",
     {5, 0},
     [](line_segment& s) { return as_segment(s.shrink_ends(4)); },
     line_segment(1),
     {3, 2}},
    {"CutTailAscending", {0, 9}, [](line_segment& s) { return s.cut_tail(3); }, {7, 9}, {0, 6}},
    {"CutTailDescending", {9, 0}, [](line_segment& s) { return s.cut_tail(3); }, {2, 0}, {9, 3}},
    {"CutTailTooShort", {0, 3}, [](line_segment& s) { return s.cut_tail(3); }, {0, 0}, {0, 3}},
    {"CutHeadAscending", {0, 9}, [](line_segment& s) { return s.cut_head(3); }, {0, 2}, {3, 9}},
    {"CutHeadDescending", {9, 0}, [](line_segment& s) { return s.cut_head(3); }, {9, 7}, {6, 0}},
    {"CutTailHugeAmountDoesNothing",
     {0, 9},
     [](line_segment& s) { return s.cut_tail(0xFFFFFFFFu); },
     {0, 0},
     {0, 9}},
    {"IntersectionMixedDirections",
     {10, 0},
     [](line_segment& s) {
         return s.intersection({5, 20});
     },
     {5, 10},
     {10, 0}},
    {"IntersectionDisjoint",
     {0, 4},
     [](line_segment& s) {
         return s.intersection({6, 9});
     },
     {0, 0},
     {0, 4}},
    {"IntersectionContained",
     {0, 100},
     [](line_segment& s) {
         // The other segment runs backwards and lies inside this one; the answer still comes out
         // ascending.
         return s.intersection({60, 40});
     },
     {40, 60},
     {0, 100}},
    {"GapBeforeBelow", {10, 20}, [](line_segment& s) { return s.gap_before(3); }, {3, 9}, {10, 20}},
    {"GapBeforeInside",
     {10, 20},
     [](line_segment& s) { return s.gap_before(15); },
     {10, 10},
     {10, 20}},
    {"GapBeforeDescending",
     {20, 10},
     [](line_segment& s) { return s.gap_before(25); },
     {25, 21},
     {20, 10}},
    {"GapAfterAscending",
     {10, 20},
     [](line_segment& s) { return s.gap_after(25); },
     {21, 25},
     {10, 20}},
    {"GapAfterDescending",
     {20, 10},
     [](line_segment& s) { return s.gap_after(3); },
     {9, 3},
     {20, 10}},
    {"GapAfterSegmentDescending",
     {20, 10},
     [](line_segment& s) { return s.gap_after(line_segment(5, 8)); },
     {9, 5},
     {20, 10}},
    {"Stretch",
     {0, 10},
     [](line_segment& s) {
         s.stretch(2.0);
         return s;
     },
     {0, 20},
     {0, 20}},
    {"StretchByOneDoesNothing",
     {0, 10},
     [](line_segment& s) {
         s.stretch(1.0);
         return s;
     },
     {0, 10},
     {0, 10}},
    {"StretchBeyondIntMaxStopsThere",
     {0, INT_MAX / 2 + 1},
     [](line_segment& s) {
         // The segment starts at 0 and spans 2^30, so four times that is 2^32, beyond the limit.
         s.stretch(4.0);
         return s;
     },
     {0, INT_MAX},
     {0, INT_MAX}},
    {"ShrinkRounds",
     {0, 10},
     [](line_segment& s) {
         // 10 / 3 is 3.33, which rounds to 3.
         s.shrink(3.0);
         return s;
     },
     {0, 3},
     {0, 3}},
    {"ShrinkDescendingDoesNothing",
     {10, 0},
     [](line_segment& s) {
         s.shrink(3.0);
         return s;
     },
     {10, 0},
     {10, 0}},
    {"UniteDescending",
     {20, 10},
     [](line_segment& s) {
         // A descending segment takes the other's highest position as its first end, so 30
         // replaces 20 and the direction stays.
         s.unite({30, 25});
         return s;
     },
     {30, 10},
     {30, 10}},
    {"UniteAscending",
     {10, 20},
     [](line_segment& s) {
         s.unite({30, 25});
         return s;
     },
     {10, 30},
     {10, 30}},
    {"UnitedLeavesSegment",
     {10, 20},
     [](line_segment& s) {
         // Returns the united copy; the original 10..20 must come through unchanged.
         return s.united({0, 5});
     },
     {0, 20},
     {10, 20}},
    {"ExtendToDescendingLow",
     {20, 10},
     [](line_segment& s) {
         s.extend_to(5);
         return s;
     },
     {20, 5},
     {20, 5}},
    {"ExtendedToAscendingLow",
     {10, 20},
     [](line_segment& s) { return s.extended_to(5); },
     {5, 20},
     {10, 20}},
    {"SetLengthDescendingIgnoresDirection",
     {10, 0},
     [](line_segment& s) {
         s.set_length(5);
         return s;
     },
     {10, 14},
     {10, 14}},
    {"SetLengthFromLast",
     {0, 10},
     [](line_segment& s) {
         // The last end stays and first is counted back from it: 10 - 5 + 1 = 6.
         s.set_length_from_last(5);
         return s;
     },
     {6, 10},
     {6, 10}},
    {"WidenWrapsAtIntMax",
     {INT_MAX - 1, INT_MAX},
     [](line_segment& s) {
         // Last steps from INT_MAX to INT_MIN, after which the segment reads as descending.
         s.widen(1);
         return s;
     },
     {INT_MAX - 2, INT_MIN},
     {INT_MAX - 2, INT_MIN}},
    {"GrowFirstWrapsAtIntMin",
     {INT_MIN, 0},
     [](line_segment& s) {
         s.grow_first(2);
         return s;
     },
     {INT_MAX - 1, 0},
     {INT_MAX - 1, 0}},
    {"PlusWrapsAtIntMax",
     {INT_MAX, INT_MAX},
     [](line_segment& s) { return s + 1; },
     {INT_MIN, INT_MIN},
     {INT_MAX, INT_MAX}},
    {"MinusWrapsAtIntMin",
     {INT_MIN, 0},
     [](line_segment& s) { return s -= 1; },
     {INT_MAX, -1},
     {INT_MAX, -1}},
    {"TimesWraps", {INT_MAX, 3}, [](line_segment& s) { return s * 2; }, {-2, 6}, {INT_MAX, 3}},
    {"ReverseAndCollapse",
     {1, 9},
     [](line_segment& s) { return s.reverse().collapse_to_last(); },
     {1, 1},
     {1, 1}},
    {"MakeAscendingSwaps",
     {9, 1},
     [](line_segment& s) { return as_segment(s.make_ascending()); },
     line_segment(1),
     {1, 9}},
    {"MakeDescendingOfPointKeeps",
     {4, 4},
     [](line_segment& s) { return as_segment(s.make_descending()); },
     line_segment(0),
     {4, 4}},
    {"AlignDirectionOfPointMakesAscending",
     {4, 4},
     [](line_segment& s) {
         // The point stays as it is and only other is turned, so the row returns other to have it
         // compared.
         line_segment other(9, 1);
         s.align_direction(other);
         return other;
     },
     {1, 9},
     {4, 4}},
};

INSTANTIATE_TEST_SUITE_P(Table, LineSegmentChangeTest, testing::ValuesIn(change_cases),
                         [](const auto& info) { return info.param.name; });

// Catches an overlap or intersection test that misses a shared end.
TEST(LineSegmentTest, OverlapCountsSharedEnd)
{
    EXPECT_EQ(line_segment(0, 9).overlap({9, 20}), 1u);
    // Guards the disjoint case, where intersection returns 0..0 and its length alone would read 1.
    EXPECT_EQ(line_segment(0, 4).overlap({6, 9}), 0u);
    EXPECT_FALSE(line_segment(0, 4).intersects({6, 9}));
    // Both run backwards and meet in position 9 alone.
    EXPECT_TRUE(line_segment(9, 0).intersects({20, 9}));
}

// Catches reaches_before/after reading the wrong end of the other segment.
TEST(LineSegmentTest, ReachesBeyondEnds)
{
    EXPECT_TRUE(line_segment(10, 20).reaches_before({5, 15}));
    EXPECT_FALSE(line_segment(10, 20).reaches_before({12, 25}));
    // Other runs backwards, so its highest position, 25, is its first end and not its last.
    EXPECT_TRUE(line_segment(10, 20).reaches_after({25, 12}));
    // For a descending segment the start is the high end, so reaching before it means going above
    // 20.
    EXPECT_TRUE(line_segment(20, 10).reaches_before({15, 25}));
    EXPECT_TRUE(line_segment(20, 10).reaches_after({5, 15}));
    // The lowest position of other is 12, which does not go below the end at 10.
    EXPECT_FALSE(line_segment(20, 10).reaches_after({12, 15}));
}

// Random ends: anywhere, or crowded near the 32-bit limits and zero where wrap-around bites.
class random_segments
{
  public:
    // Braces evaluate their elements from left to right, so the two draws come in a fixed order;
    // function arguments would not promise that.
    line_segment next() { return {end(), end()}; }
    // Keeps both ends within -20..20, few enough positions for a test to try every one.
    line_segment next_small()
    {
        std::uniform_int_distribution<std::int32_t> d(-20, 20);
        return {d(gen_), d(gen_)};
    }
    // Lets a test draw further values from the same sequence.
    std::mt19937& gen() { return gen_; }

  private:
    std::int32_t end()
    {
        // Each of the four kinds is equally likely, so about three quarters of the ends fall near
        // a limit or near zero. A uniform draw over the whole range would hardly ever land there.
        std::uniform_int_distribution<int> kind(0, 3);
        std::uniform_int_distribution<std::int32_t> near(0, 1000);
        switch (kind(gen_)) {
        case 0:
            return INT_MAX - near(gen_);
        case 1:
            return INT_MIN + near(gen_);
        case 2:
            return near(gen_) - 500;
        default:
            return std::uniform_int_distribution<std::int32_t>(INT_MIN, INT_MAX)(gen_);
        }
    }

    // The fixed seed makes a failing round come back when the same build runs again. Each test
    // creates its own generator, so the tests do not depend on their order.
    std::mt19937 gen_{20261218};
};

constexpr int rounds = 20000;

// Catches an intersection that leaves either segment, and an asymmetric intersects.
TEST(LineSegmentPropertyTest, IntersectionLiesInBothAndIsSymmetric)
{
    random_segments r;
    for (int i = 0; i < rounds; ++i) {
        const line_segment a = r.next();
        const line_segment b = r.next();
        ASSERT_EQ(a.intersects(b), b.intersects(a)) << a.first() << ".." << a.last();
        // Disjoint pairs are left out because their 0..0 need not lie in either segment.
        if (!a.intersects(b))
            continue;
        const line_segment x = a.intersection(b);
        ASSERT_TRUE(x.is_ascending());
        ASSERT_TRUE(a.contains(x.first()) && a.contains(x.last()));
        ASSERT_TRUE(b.contains(x.first()) && b.contains(x.last()));
        // Holds for pairs of mixed direction too, because an intersection is ascending whichever
        // segment is asked.
        ASSERT_EQ(x, b.intersection(a));
    }
}

// Catches intersects disagreeing with the positions the two segments really share.
TEST(LineSegmentPropertyTest, IntersectsMatchesSharedPositions)
{
    random_segments r;
    for (int i = 0; i < rounds; ++i) {
        const line_segment a = r.next_small();
        const line_segment b = r.next_small();
        std::uint32_t shared = 0;
        // Counts the shared positions one by one, without the code under test's own intersection
        // logic. The loop covers the full range that next_small draws from, so none is missed.
        for (std::int32_t p = -20; p <= 20; ++p)
            shared += a.contains(p) && b.contains(p);
        ASSERT_EQ(a.intersects(b), shared > 0);
        ASSERT_EQ(a.overlap(b), shared);
    }
}

// Catches a union that loses an end of either segment or turns the direction round.
TEST(LineSegmentPropertyTest, UniteCoversBoth)
{
    random_segments r;
    for (int i = 0; i < rounds; ++i) {
        const line_segment a = r.next();
        const line_segment b = r.next();
        const line_segment u = a.united(b);
        // Uniting never narrows a segment, so a descending one stays descending, and one that
        // starts as a point stays ascending.
        ASSERT_EQ(u.is_ascending(), a.is_ascending() || u.is_point());
        // Checking the four ends is enough, since a segment holds everything between two positions
        // it holds.
        for (std::int32_t p : {a.first(), a.last(), b.first(), b.last()})
            ASSERT_TRUE(u.contains(p));
    }
}

// Catches cuts that lose, duplicate or misplace positions, including across the 32-bit limits.
TEST(LineSegmentPropertyTest, CutHeadAndTailPartition)
{
    random_segments r;
    for (int i = 0; i < rounds; ++i) {
        const line_segment s = r.next();
        // A shorter segment would leave no valid n for the draw below. The whole 32-bit range is
        // skipped as well, as its length reads 0.
        if (s.length() < 3)
            continue;
        // With n at most length - 2 the span, length - 1, always exceeds n, so the cut is never
        // refused and at least two positions remain. For length 3 the only choice is n = 1.
        const std::uint32_t n =
            std::uniform_int_distribution<std::uint32_t>(1, s.length() - 2)(r.gen());
        for (bool head : {true, false}) {
            // Head and tail cuts each start from a fresh copy, because a cut changes the segment.
            line_segment rest = s;
            const line_segment cut = head ? rest.cut_head(n) : rest.cut_tail(n);
            ASSERT_EQ(cut.length(), n);
            ASSERT_EQ(rest.length(), s.length() - n);
            // A cut of one position is a point and has direction 0.
            ASSERT_EQ(cut.direction(), n > 1 ? s.direction() : 0);
            ASSERT_EQ(rest.direction(), s.direction());
            // The cut piece keeps the outer end on its own side, and the rest keeps the opposite
            // one.
            ASSERT_EQ(head ? cut.first() : cut.last(), head ? s.first() : s.last());
            ASSERT_EQ(head ? rest.last() : rest.first(), head ? s.last() : s.first());
            // The two pieces meet: the step from one to the other is one position forwards.
            const line_segment seam = head ? line_segment(cut.last(), rest.first())
                                           : line_segment(rest.last(), cut.first());
            // Neighbouring positions form a segment of length 2; a lost position would give 3 and
            // a doubled one 1. Cutting 3 off the head of 0..9 leaves 0..2 and 3..9, with the seam
            // 2..3.
            ASSERT_EQ(seam.length(), 2u);
            ASSERT_EQ(seam.direction(), s.direction());
        }
    }
}

} // namespace
