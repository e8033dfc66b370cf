#include <array>

#include <gtest/gtest.h>

#include "streams/expandable_buffer.h"
#include "streams/network_instream.h"
#include "streams/network_outstream.h"
#include "streams/stipple_inbuf.h"
#include "streams/stipple_outbuf.h"
#include "streams/tests/golden_values.h"

namespace {

class GoldenBytesTest : public testing::TestWithParam<golden_value>
{
  protected:
    // Room beyond the value, pre-set to a marker, shows the exact width moved.
    static constexpr std::size_t room = 16;

    byte_vector written(const byte_vector& memory, unsigned long left)
    {
        EXPECT_EQ(left, room - GetParam().network.size());
        return byte_vector(memory.begin(), memory.begin() + (room - left));
    }
};

// Catches a value put on the wire in host order, at the wrong width (long as
// eight bytes on this 64-bit host) or through the wrong slot.
TEST_P(GoldenBytesTest, NetworkOutstreamWritesBigEndian)
{
    byte_vector memory(room, 0xEE);
    stipple_outbuf out;
    out.add(memory.data(), memory.size());
    network_outstream net(out);
    GetParam().write(net);
    EXPECT_EQ(written(memory, out.remainder()), GetParam().network);
}

// Catches a read that does not undo the wire order or extends long wrongly.
TEST_P(GoldenBytesTest, NetworkInstreamReadsBigEndian)
{
    const byte_vector& bytes = GetParam().network;
    stipple_inbuf in;
    in.add(bytes.data(), bytes.size());
    network_instream net(in);
    EXPECT_TRUE(GetParam().read_matches(net));
    EXPECT_EQ(in.remainder(), 0u);
}

// Catches a byte lost or misplaced where a value straddles segment boundaries:
// every byte of the wire form sits in a segment of its own.
TEST_P(GoldenBytesTest, NetworkInstreamReadsAcrossOneByteSegments)
{
    const byte_vector& bytes = GetParam().network;
    stipple_inbuf in;
    for (const unsigned char& b : bytes)
        in.add(&b, 1);
    network_instream net(in);
    EXPECT_TRUE(GetParam().read_matches(net));
    EXPECT_EQ(in.remainder(), 0u);
}

// Catches a write that splits a value wrongly over segment boundaries.
TEST_P(GoldenBytesTest, NetworkOutstreamWritesAcrossOneByteSegments)
{
    byte_vector memory(GetParam().network.size(), 0xEE);
    stipple_outbuf out;
    for (unsigned char& b : memory)
        out.add(&b, 1);
    network_outstream net(out);
    GetParam().write(net);
    EXPECT_EQ(memory, GetParam().network);
    EXPECT_EQ(out.remainder(), 0u);
}

// Catches a stipple buffer that reorders bytes: it keeps host memory order.
TEST_P(GoldenBytesTest, StippleOutbufWritesHostOrder)
{
    byte_vector memory(room, 0xEE);
    stipple_outbuf out;
    out.add(memory.data(), memory.size());
    GetParam().write(out);
    EXPECT_EQ(written(memory, out.remainder()), GetParam().host);
}

TEST_P(GoldenBytesTest, StippleInbufReadsHostOrder)
{
    const byte_vector& bytes = GetParam().host;
    stipple_inbuf in;
    in.add(bytes.data(), bytes.size());
    EXPECT_TRUE(GetParam().read_matches(in));
    EXPECT_EQ(in.remainder(), 0u);
}

// Catches the expandable buffer appending the wrong width or order.
TEST_P(GoldenBytesTest, ExpandableBufferAppendsHostOrder)
{
    expandable_buffer buffer;
    GetParam().write(buffer);
    unsigned long n = 0;
    const unsigned char* data = buffer.get_data_buf(n);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(byte_vector(data, data + n), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(EverySlot, GoldenBytesTest, testing::ValuesIn(golden_values()),
                         golden_name);

// Catches a bool read that compares with 1 instead of testing for non-zero.
TEST(BoolReadTest, AnyNonZeroByteIsTrue)
{
    for (const unsigned char byte : std::array<unsigned char, 3>{0x02, 0x80, 0xFF}) {
        stipple_inbuf in;
        in.add(&byte, 1);
        in.add(&byte, 1);
        bool direct = false;
        bool wire = false;
        in >> direct;
        network_instream(in) >> wire;
        EXPECT_TRUE(direct) << int{byte};
        EXPECT_TRUE(wire) << int{byte};
    }
}

// Catches a long slot that writes more than the low 32 bits of a 64-bit value.
TEST(LongWidthTest, WritesOnlyTheLow32Bits)
{
    std::array<unsigned char, 8> memory{};
    memory.fill(0xEE);
    stipple_outbuf out;
    out.add(memory.data(), memory.size());
    network_outstream net(out);
    net << 0x100000005L << 0x1FFFFFFFEul;
    EXPECT_EQ(byte_vector(memory.begin(), memory.end()),
              (byte_vector{0x00, 0x00, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFE}));
}

} // namespace
