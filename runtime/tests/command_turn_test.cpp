#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/command_turn.h"

namespace {

struct turn_case
{
    const char* name;
    std::size_t n;
    std::uint32_t current;
    std::vector<std::size_t> order;
};

void PrintTo(const turn_case& c, std::ostream* out)
{
    *out << c.name;
}

class TurnOrderTest : public testing::TestWithParam<turn_case>
{
};

// Catches a current command that does not wait last (it would win every tie and keep the
// others waiting), a position lost or doubled, or a stale current not taken as 0.
TEST_P(TurnOrderTest, CurrentWaitsLastAndEveryOtherOnceInOrder)
{
    EXPECT_EQ(turn_order(GetParam().n, GetParam().current), GetParam().order);
}

const turn_case turn_cases[] = {
    {"Empty", 0, 0, {}},
    {"One", 1, 0, {0}},
    {"FirstIsCurrent", 3, 0, {1, 2, 0}},
    {"MiddleIsCurrent", 4, 2, {0, 1, 3, 2}},
    {"LastIsCurrent", 3, 2, {0, 1, 2}},
    {"CurrentPastTheEnd", 3, 7, {1, 2, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TurnOrderTest, testing::ValuesIn(turn_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
