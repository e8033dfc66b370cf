#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/positions/wrap32.h"

namespace {

constexpr std::int32_t min_32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t max_32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t two_32 = std::int64_t{1} << 32;
constexpr std::int64_t two_31 = std::int64_t{1} << 31;

struct add_case
{
    std::string name;
    std::int32_t position;
    std::int64_t by;
    std::int32_t moved;
};

class Wrap32AddTest : public testing::TestWithParam<add_case>
{
};

// Catches a signed overflow at the ends of the range and an offset beyond 32 bits that is not
// taken modulo 2^32.
TEST_P(Wrap32AddTest, WrapsAtTheEnds)
{
    const add_case& c = GetParam();
    EXPECT_EQ(wrapped_add(c.position, c.by), c.moved);
}

const std::vector<add_case> add_cases = {
    {"MaxPlusOne", max_32, 1, min_32},
    {"MinMinusOne", min_32, -1, max_32},
    {"MinusOnePlusOne", -1, 1, 0},
    {"ZeroMinusOne", 0, -1, -1},
    {"WholeTurn", 5, two_32, 5},
    {"BackWholeTurn", 5, -two_32, 5},
    {"HalfTurnFromZero", 0, two_31, min_32},
    {"MaxPlusMax", max_32, max_32, -2},
};

INSTANTIATE_TEST_SUITE_P(Table, Wrap32AddTest, testing::ValuesIn(add_cases),
                         [](const auto& info) { return info.param.name; });

struct unwrap_case
{
    std::string name;
    std::uint32_t value;
    std::int64_t near;
    std::int32_t difference;
    std::int64_t unwrapped;
};

class Wrap32UnwrapTest : public testing::TestWithParam<unwrap_case>
{
};

// Catches the nearest way taken the long way round, a tie at half a turn that lands after the
// reference, and a reference beyond 32 bits whose high bits are lost.
TEST_P(Wrap32UnwrapTest, NearestToTheReference)
{
    const unwrap_case& c = GetParam();
    EXPECT_EQ(wrapped_difference(c.value, static_cast<std::uint32_t>(c.near)), c.difference);
    EXPECT_EQ(unwrap(c.value, c.near), c.unwrapped);
}

const std::vector<unwrap_case> unwrap_cases = {
    {"Same", 7, 7, 0, 7},
    {"JustOverTheTurn", 2, two_32 - 3, 5, two_32 + 2},
    {"JustBackOverTheTurn", 0xFFFFFFFEu, two_32 + 1, -3, two_32 - 2},
    {"BelowZero", 0xFFFFFFFFu, 0, -1, -1},
    {"HalfTurnGoesBack", 0x80000000u, 0, min_32, -two_31},
    {"JustUnderHalfTurn", 0x7FFFFFFFu, 0, max_32, max_32},
    {"MinFromMax", 0x80000000u, max_32, 1, two_31},
    {"FarReference", 0, 3 * two_32 + 10, -10, 3 * two_32},
    {"NegativeReference", 0, -two_32 - 1, 1, -two_32},
};

INSTANTIATE_TEST_SUITE_P(Table, Wrap32UnwrapTest, testing::ValuesIn(unwrap_cases),
                         [](const auto& info) { return info.param.name; });

struct low_case
{
    std::string name;
    std::int64_t value;
    std::int32_t low;
};

class Wrap32LowTest : public testing::TestWithParam<low_case>
{
};

// Catches a value beyond 32 bits clamped or sign-mangled in place of its low 32 bits.
TEST_P(Wrap32LowTest, KeepsTheLowBits)
{
    const low_case& c = GetParam();
    EXPECT_EQ(low_32(c.value), c.low);
}

const std::vector<low_case> low_cases = {
    {"Max", max_32, max_32},
    {"MaxPlusOne", two_31, min_32},
    {"Min", min_32, min_32},
    {"MinMinusOne", -two_31 - 1, max_32},
    {"OneTurn", two_32, 0},
    {"OneTurnLess", two_32 - 1, -1},
    {"BackOneTurnAndOne", -two_32 - 1, -1},
};

INSTANTIATE_TEST_SUITE_P(Table, Wrap32LowTest, testing::ValuesIn(low_cases),
                         [](const auto& info) { return info.param.name; });

struct floor_case
{
    std::string name;
    std::int64_t a;
    std::int64_t b;
    std::int64_t quotient;
};

class Wrap32FloorDivTest : public testing::TestWithParam<floor_case>
{
};

// Catches a quotient truncated toward zero where the signs differ, and one lowered where the
// division is exact.
TEST_P(Wrap32FloorDivTest, RoundsDown)
{
    const floor_case& c = GetParam();
    EXPECT_EQ(floor_div(c.a, c.b), c.quotient);
}

const std::vector<floor_case> floor_cases = {
    {"PositiveInexact", 7, 2, 3},
    {"NegativeInexact", -7, 2, -4},
    {"NegativeExact", -6, 2, -3},
    {"NegativeDivisor", 7, -2, -4},
    {"BothNegative", -7, -2, 3},
    {"MinusOneStep", -1, 6, -1},
    {"MinOverSix", min_32, 6, -357913942},
    {"MaxOverSix", max_32, 6, 357913941},
    {"BackOverTheTurn", -two_32 - 1, two_32, -2},
    {"OneTurn", two_32, two_32, 1},
};

INSTANTIATE_TEST_SUITE_P(Table, Wrap32FloorDivTest, testing::ValuesIn(floor_cases),
                         [](const auto& info) { return info.param.name; });

} // namespace
