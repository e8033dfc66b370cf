#include <array>

#include <gtest/gtest.h>

#include "streams/network_instream.h"
#include "streams/stipple_inbuf.h"
#include "streams/stream_error.h"

namespace {

// Catches a stream that reads nothing and reports nothing before a target is set.
TEST(NetworkInstreamTest, DefaultStreamThrowsNoStreamUntilTargetIsSet)
{
    static constexpr std::array<unsigned char, 2> bytes{0x16, 0x30};
    network_instream net;
    unsigned short value = 5;
    EXPECT_THROW(net >> value, stream_error);
    EXPECT_EQ(value, 5);
    stipple_inbuf in;
    in.add(bytes.data(), bytes.size());
    net.set_stream(in);
    net >> value;
    EXPECT_EQ(value, 0x1630);
}

// Catches an exhausted read that moves the buffer or writes the destination, so
// the protocol handler's rewind would resume at the wrong byte.
TEST(NetworkInstreamTest, IntReadWithThreeBytesLeftThrowsAndMovesNothing)
{
    static constexpr std::array<unsigned char, 4> bytes{0x09, 0x01, 0x02, 0x03};
    stipple_inbuf in;
    in.add(bytes.data(), bytes.size());
    network_instream net(in);
    unsigned char first = 0;
    net >> first;
    int value = 77;
    try {
        net >> value;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, 0xFFFFFFFBu);
    }
    EXPECT_EQ(value, 77);
    EXPECT_EQ(in.remainder(), 3u);
    unsigned short next = 0;
    net >> next;
    EXPECT_EQ(next, 0x0102);
}

// Catches a copy or assignment that loses the target, and chained reads that
// leave the network stream.
TEST(NetworkInstreamTest, CopyAndAssignmentReadFromTheSameTarget)
{
    static constexpr std::array<unsigned char, 6> bytes{0x00, 0x01, 0x00, 0x02, 0x00, 0x03};
    stipple_inbuf in;
    in.add(bytes.data(), bytes.size());
    network_instream original(in);
    network_instream copy(original);
    network_instream assigned;
    assigned = original;
    short a = 0;
    short b = 0;
    short c = 0;
    copy >> a;
    assigned >> b;
    EXPECT_EQ(&(original >> c), &original);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
}

// Catches a skip whose count is reversed on the way to the target.
TEST(NetworkInstreamTest, SkipPassesOverBytes)
{
    static constexpr std::array<unsigned char, 4> bytes{0xAA, 0xBB, 0xCC, 0x42};
    stipple_inbuf in;
    in.add(bytes.data(), bytes.size());
    network_instream net(in);
    net.skip(3);
    unsigned char value = 0;
    net >> value;
    EXPECT_EQ(value, 0x42);
}

} // namespace
