#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "streams/network_outstream.h"
#include "streams/stipple_outbuf.h"
#include "streams/stream_error.h"

namespace {

using bytes = std::vector<unsigned char>;

// A one-segment output buffer over memory pre-set to a marker.
struct wire
{
    wire() { out.add(memory.data(), memory.size()); }
    bytes used() const
    {
        return bytes(memory.begin(), memory.begin() + (memory.size() - out.remainder()));
    }

    std::array<unsigned char, 16> memory{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
                                         0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    stipple_outbuf out;
};

// Catches a stream that writes nowhere (or crashes) before a target is set, and
// one that stays broken after set_stream.
TEST(NetworkOutstreamTest, DefaultStreamThrowsNoStreamUntilTargetIsSet)
{
    network_outstream net;
    try {
        net << static_cast<unsigned short>(0x1630);
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, 0xFFFFFFFCu);
    }
    EXPECT_THROW(net.skip(2), stream_error);
    wire w;
    net.set_stream(w.out);
    net << static_cast<unsigned short>(0x1630);
    EXPECT_EQ(w.used(), (bytes{0x16, 0x30}));
}

// Catches a set_stream that keeps writing into the previous message's buffer,
// as the protocol handler retargets its one stream for every message.
TEST(NetworkOutstreamTest, SetStreamForEachMessageRedirectsLaterValues)
{
    wire first;
    wire second;
    network_outstream net(first.out);
    net << 1;
    net.set_stream(second.out);
    net << 2 << true;
    EXPECT_EQ(first.used(), (bytes{0, 0, 0, 1}));
    EXPECT_EQ(second.used(), (bytes{0, 0, 0, 2, 1}));
}

// Catches a copy or assignment that does not carry the target over.
TEST(NetworkOutstreamTest, CopyAndAssignmentWriteToTheSameTarget)
{
    wire w;
    network_outstream original(w.out);
    network_outstream copy(original);
    copy << static_cast<short>(0x0102);
    network_outstream assigned;
    assigned = original;
    assigned << static_cast<short>(0x0304);
    EXPECT_EQ(w.used(), (bytes{0x01, 0x02, 0x03, 0x04}));
}

// Catches an assignment from a stream without target that keeps the old target.
TEST(NetworkOutstreamTest, AssignmentFromStreamWithoutTargetDropsTarget)
{
    wire w;
    network_outstream net(w.out);
    net = network_outstream();
    EXPECT_THROW(net << 1, stream_error);
}

// Catches a skip that reverses its count or writes the skipped bytes.
TEST(NetworkOutstreamTest, SkipPassesOverBytesUnwritten)
{
    wire w;
    network_outstream net(w.out);
    net << static_cast<unsigned char>(1);
    net.skip(2);
    net << static_cast<unsigned char>(2);
    EXPECT_EQ(w.used(), (bytes{0x01, 0xEE, 0xEE, 0x02}));
}

// Catches a wire code lost on the way out of the network stream.
TEST(NetworkOutstreamTest, ExhaustedTargetCodePassesThrough)
{
    std::array<unsigned char, 3> memory{};
    stipple_outbuf out;
    out.add(memory.data(), memory.size());
    network_outstream net(out);
    try {
        net << 7;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_buffer_exhausted);
    }
    EXPECT_EQ(out.remainder(), 3u);
}

// Catches a chain that leaves the network stream after the first value.
TEST(NetworkOutstreamTest, ChainedInsertionsReturnTheStream)
{
    wire w;
    network_outstream net(w.out);
    EXPECT_EQ(&(net << 1), &net);
}

} // namespace
