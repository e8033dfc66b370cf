/*
 * Checks the configuration parser against a table of texts, and the path builder against program
 * paths of different lengths. Each table row becomes a named test: rows marked ok compare address
 * and port, the others expect no result.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "link/link_config.h"
#include "platform/net/socket_ops.h"

namespace {

struct config_case
{
    const char* name;
    const char* text;
    bool ok;
    const char* address; // dotted text, expected when ok
    // In host byte order, unlike the port that read_link_config gives.
    uint16_t port;
};

class LinkConfigParseTest : public ::testing::TestWithParam<config_case>
{
};

// Catches a scanner that misreads comments, tokens, address forms or port limits, or lets a
// long port accumulate past 65535 instead of failing.
TEST_P(LinkConfigParseTest, GivesAddressAndPortOrFails)
{
    const config_case& c = GetParam();
    std::optional<peltra::link_config_values> v = peltra::parse_link_config(c.text);
    // Ends the test on a mismatch, so that an empty optional is not dereferenced below.
    ASSERT_EQ(v.has_value(), c.ok);
    if (!c.ok)
        return;
    EXPECT_EQ(v->address, net::parse_ipv4(c.address).value());
    EXPECT_EQ(v->port, c.port);
}

const config_case config_cases[] = {
    {"AddressAndPortOnOneLine", "10.0.0.2 4000", true, "10.0.0.2", 4000},
    {"CommentLineFirst", "; the host\n10.0.0.2 4000\n", true, "10.0.0.2", 4000},
    {"TabsAndCarriageReturns", "\t10.0.0.2\r\n\t4000\r\n", true, "10.0.0.2", 4000},
    {"WordsBeforeAddressIgnored", "host 10.0.0.2 4000", true, "10.0.0.2", 4000},
    {"CommentBetweenAddressAndPort", "10.0.0.2 ; port next\n4000", true, "10.0.0.2", 4000},
    {"SemicolonInsideTokenStaysInToken", "10.0.0.2;peer 4000", true, "0.0.0.0", 4000},
    {"CommentAtEndOfFile", "; only this", true, "0.0.0.0", 0},
    {"EmptyFile", "", true, "0.0.0.0", 0},
    {"NoPortToken", "10.0.0.2\n", true, "10.0.0.2", 0},
    {"InvalidAddressStillCountsAsAddress", "300.1.1.1 4000", true, "0.0.0.0", 4000},
    {"ShortAddressFormIsNotDotted", "10.1 4000", true, "0.0.0.0", 4000},
    {"PortWithTrailingLetters", "10.0.0.2 4000abc", true, "10.0.0.2", 4000},
    {"NothingAfterPortIsRead", "10.0.0.2 4000 x99999999", true, "10.0.0.2", 4000},
    {"HighestPort", "10.0.0.2 65535", true, "10.0.0.2", 65535},
    {"PortZero", "10.0.0.2 0", true, "10.0.0.2", 0},
    {"PortJustTooHigh", "10.0.0.2 65536", false, "", 0},
    {"PortThatWouldOverflow", "10.0.0.2 99999999999999999999999", false, "", 0},
    {"PortWrappingToSmallValue", "10.0.0.2 4294971296", false, "", 0},
    {"PortNotStartingWithDigit", "10.0.0.2 x4000", false, "", 0},
    {"PortCommentedOutIsNoPort", "10.0.0.2 ;4000", true, "10.0.0.2", 0},
};

INSTANTIATE_TEST_SUITE_P(Files, LinkConfigParseTest, ::testing::ValuesIn(config_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a path that is cut to fit (it would name another file) or built in the wrong folder.
TEST(LinkConfigPathTest, BesideTheProgramOrNone)
{
    EXPECT_EQ(peltra::link_config_path_for("/opt/station/bin/Kelvane"),
              "/opt/station/bin/ethernet_link.cfg");
    // The folder part takes 252 characters and the file name 17, together 269, more than the 259
    // accepted below.
    std::string deep = "/" + std::string(250, 'd') + "/Kelvane";
    EXPECT_FALSE(peltra::link_config_path_for(deep).has_value());
    // The resulting path would be short here; it is the program path itself that is too long.
    std::string long_program = "/bin/" + std::string(300, 'p');
    EXPECT_FALSE(peltra::link_config_path_for(long_program).has_value());
    EXPECT_FALSE(peltra::link_config_path_for("").has_value());
    // Slash, 240 letters, slash and the 17-character file name give exactly 259, which must still
    // be accepted.
    std::string fits = "/" + std::string(259 - 1 - 1 - 17, 'f') + "/K";
    ASSERT_EQ(peltra::link_config_path_for(fits).value_or("").size(), 259u);
}

} // namespace
