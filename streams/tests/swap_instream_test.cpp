#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "streams/stream_error.h"
#include "streams/swap_instream.h"
#include "streams/tests/recording_streams.h"

namespace {

class SwapInstreamTest : public testing::Test
{
  protected:
    void SetUp() override { swap_.set_stream(target_); }

    recording_instream target_;
    swap_instream swap_;
};

// Catches a wrong reversal width or a one-byte type that gets altered.
TEST_F(SwapInstreamTest, ReversesEachValueAtItsWidth)
{
    bool b = false;
    unsigned int u = 0;
    char c = 0;
    short s = 0;
    int i = 0;
    unsigned short us = 0;
    unsigned char uc = 0;
    swap_ >> b >> u >> c >> s >> i >> us >> uc;
    EXPECT_TRUE(b);
    EXPECT_EQ(u, 0x78563412u);
    EXPECT_EQ(c, recording_instream::char_value);
    EXPECT_EQ(s, 0x3412);
    EXPECT_EQ(i, 0x04030201);
    EXPECT_EQ(us, 0x3016);
    EXPECT_EQ(uc, recording_instream::uchar_value);
}

// Catches floating-point values converted instead of reversed as raw bits.
TEST_F(SwapInstreamTest, ReversesFloatsAsRawBits)
{
    double d = 0;
    float f = 0;
    swap_ >> d >> f;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(d), 0xF03Fu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), 0xC03Fu);
}

// Catches the long slots reversed as eight bytes, or the reversed 32-bit value
// extended the wrong way: 000000FF reversed is FF000000, negative as long.
TEST_F(SwapInstreamTest, LongSlotsReverseFourBytesAndExtend)
{
    long l = 0;
    unsigned long ul = 0;
    swap_ >> l >> ul;
    EXPECT_EQ(l, -16777216L);
    EXPECT_EQ(ul, 0xFF000000ul);
}

// Catches a destination written before the target's read has succeeded.
TEST_F(SwapInstreamTest, TargetCodePassesThroughAndKeepsDestination)
{
    target_.fail_with(err_buffer_exhausted);
    int value = 99;
    try {
        swap_ >> value;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_buffer_exhausted);
    }
    EXPECT_EQ(value, 99);
}

// Catches a swap that reads from a missing target or changes the destination.
TEST(SwapInstreamNoTargetTest, ThrowsNoStreamAndKeepsDestination)
{
    swap_instream swap;
    double value = 2.5;
    EXPECT_THROW(swap >> value, stream_error);
    EXPECT_EQ(value, 2.5);
}

} // namespace
