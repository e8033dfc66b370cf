#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/host/protocol/host_messages.h"
#include "station/host/protocol/protocol_state.h"

namespace {

// Every id the protocol knows, with the states that take it.
struct allowed_row
{
    std::uint16_t id;
    std::vector<std::uint32_t> states;
};

const std::vector<allowed_row>& allowed_rows()
{
    static const std::vector<allowed_row> rows = {
        {msg_id::login, {}},
        {msg_id::link_check, {1, 2, 3, 4, 5}},
        {msg_id::link_check_reply, {1, 2, 3, 4, 5}},
        {msg_id::link_0020, {1, 2, 3, 4, 5}},
        {msg_id::keep_alive, {1, 2, 3, 4, 5}},
        {msg_id::keep_alive_reply, {1, 2, 3, 4, 5}},
        {msg_id::position_sync, {1, 2, 3, 4, 5}},
        {msg_id::inventory_request, {1}},
        {msg_id::msg_1270, {1}},
        {msg_id::ready, {1}},
        {msg_id::image_request, {4, 5}},
        {msg_id::display_request, {2, 3, 4, 5}},
        {msg_id::msg_1660, {2, 3, 4, 5}},
        {msg_id::start_acquisition, {2}},
        {msg_id::start_run, {2}},
        {msg_id::stop_acquisition, {3, 4, 5}},
        {msg_id::simulation_on, {4, 5}},
        {msg_id::simulation_off, {3}},
        {msg_id::stop_run, {4, 5}},
        {msg_id::status, {4, 5}},
        {0x4001, {}},
        {0x1911, {}},
    };
    return rows;
}

struct allowed_case
{
    std::uint16_t id;
    std::uint32_t state;
    bool allowed;
};

std::vector<allowed_case> allowed_cases()
{
    std::vector<allowed_case> cases;
    for (const allowed_row& row : allowed_rows())
        for (std::uint32_t s = 0; s <= 5; ++s) {
            bool in = false;
            for (std::uint32_t t : row.states)
                in = in || t == s;
            cases.push_back({row.id, s, in});
        }
    return cases;
}

void PrintTo(const allowed_case& c, std::ostream* os)
{
    *os << "id " << c.id << " state " << c.state;
}

class ProtocolStateAllowedTest : public ::testing::TestWithParam<allowed_case>
{
};

// Catches an id accepted in a state that must refuse it, or refused where it is taken.
TEST_P(ProtocolStateAllowedTest, MatchesStateTable)
{
    protocol_state st;
    st.set_state(GetParam().state);
    EXPECT_EQ(st.is_allowed(GetParam().id), GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(Table, ProtocolStateAllowedTest, ::testing::ValuesIn(allowed_cases()),
                         [](const auto& info) {
                             char name[40];
                             std::snprintf(name, sizeof name, "Id%04XState%u", info.param.id,
                                           info.param.state);
                             return std::string(name);
                         });

// Catches a fresh state that does not start logged out with session 9.
TEST(ProtocolStateTest, StartsLoggedOutWithSessionNine)
{
    protocol_state st;
    EXPECT_EQ(st.state(), protocol_state::logged_out);
    EXPECT_EQ(st.session(), 9);
}

// Catches a keep-alive due while logged out, or one that comes at 30000 ms instead of after.
TEST(ProtocolStateTest, IdleTimesOutOnlyWhenLoggedInAndPastThirtySeconds)
{
    std::uint64_t now = 1000;
    protocol_state st([&] { return now; });
    now += 100000;
    EXPECT_FALSE(st.idle_timed_out()) << "logged out";
    st.set_state(protocol_state::logged_in);
    st.restart_stopwatch();
    now += 30000;
    EXPECT_FALSE(st.idle_timed_out());
    now += 1;
    EXPECT_TRUE(st.idle_timed_out());
    st.restart_stopwatch();
    EXPECT_FALSE(st.idle_timed_out());
}

// Catches a login reply that does not carry the program's own version.
TEST(ProtocolStateTest, FileVersionIsTheProgramsOwn)
{
    EXPECT_EQ(protocol_state::version_major(), KELVANE_VERSION_MAJOR);
    EXPECT_EQ(protocol_state::version_minor(), KELVANE_VERSION_MINOR);
    EXPECT_EQ(protocol_state::version_build(), KELVANE_VERSION_BUILD);
}

} // namespace
