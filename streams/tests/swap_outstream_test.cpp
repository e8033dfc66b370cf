#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/stream_error.h"
#include "streams/swap_outstream.h"
#include "streams/tests/recording_streams.h"

namespace {

using strings = std::vector<std::string>;

// Catches a wrong reversal width: one-byte types must pass unchanged, the long
// slots reverse exactly four bytes on this 64-bit host, float and double are
// reversed as raw bits rather than converted.
TEST(SwapOutstreamTest, ReversesEachValueAtItsWidth)
{
    recording_outstream target;
    swap_outstream swap;
    swap.set_stream(target);
    swap << true << 0x12345678u << 'a' << static_cast<short>(0x1234) << 0x01020304 << 1.0 << 1.5f
         << 0x01020304ul << 0x01020304L << static_cast<unsigned short>(0x1630)
         << static_cast<unsigned char>(0xAB);
    EXPECT_EQ(target.calls(), (strings{"bool:1", "uint:78563412", "char:61", "short:3412",
                                       "int:4030201", "double:f03f", "float:c03f", "ulong:4030201",
                                       "long:4030201", "ushort:3016", "uchar:ab"}));
}

// Catches a skip count that gets reversed like a value.
TEST(SwapOutstreamTest, SkipCountPassesUnchanged)
{
    recording_outstream target;
    swap_outstream swap;
    swap.set_stream(target);
    swap.skip(0x0102);
    EXPECT_EQ(target.calls(), strings{"skip:102"});
}

// Catches a swap that reaches a missing target.
TEST(SwapOutstreamTest, WithoutTargetThrowsNoStream)
{
    swap_outstream swap;
    EXPECT_THROW(swap << 1, stream_error);
    EXPECT_THROW(swap.skip(1), stream_error);
}

// Catches a chain that continues on the target without reversal.
TEST(SwapOutstreamTest, ChainedInsertionsAllGoThroughTheSwap)
{
    recording_outstream target;
    swap_outstream swap;
    swap.set_stream(target);
    swap << static_cast<short>(0x0102) << static_cast<short>(0x0304);
    EXPECT_EQ(target.calls(), (strings{"short:201", "short:403"}));
}

} // namespace
