#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/crc_16.h"

namespace {

struct CheckCase
{
    std::string name;
    std::string input;
    unsigned short start;
    unsigned short expected;
};

// Shown by GoogleTest in place of the bytes of the case.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

class Crc16CheckTest : public ::testing::TestWithParam<CheckCase>
{
};

const unsigned char* bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

// A wrong table, polynomial, bit order or a hidden initial/final XOR changes these values.
TEST_P(Crc16CheckTest, MatchesCheckValues)
{
    const CheckCase& c = GetParam();
    unsigned short crc = c.start;
    EXPECT_TRUE(crc_16::calculate(bytes(c.input), c.input.size(), crc));
    EXPECT_EQ(crc, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Crc16CheckTest,
                         ::testing::ValuesIn(std::vector<CheckCase>{
                             {"ArcFromZero", "123456789", 0x0000, 0xBB3D},
                             {"ModbusFromFFFF", "123456789", 0xFFFF, 0x4B37},
                             {"SingleByteA", "A", 0x0000, 0x30C0},
                             {"EmptyKeepsStart", "", 0x1234, 0x1234},
                         }),
                         [](const auto& info) { return info.param.name; });

// Chaining must equal one call: the function must start from the caller's value.
TEST(Crc16Test, ChainedCallsEqualOneCall)
{
    std::string text = "The quick brown fox jumps over the lazy dog";
    for (std::size_t split = 0; split <= text.size(); ++split) {
        unsigned short whole = 0xFFFF, pieces = 0xFFFF;
        crc_16::calculate(bytes(text), text.size(), whole);
        crc_16::calculate(bytes(text), split, pieces);
        crc_16::calculate(bytes(text) + split, text.size() - split, pieces);
        EXPECT_EQ(pieces, whole) << "split at " << split;
    }
}

// An unreadable buffer must be refused and leave the value alone, not crash.
TEST(Crc16Test, NullBufferRefused)
{
    unsigned short crc = 0xABCD;
    EXPECT_FALSE(crc_16::calculate(nullptr, 1, crc));
    EXPECT_EQ(crc, 0xABCD);
    EXPECT_TRUE(crc_16::calculate(nullptr, 0, crc));
    EXPECT_EQ(crc, 0xABCD);
}
