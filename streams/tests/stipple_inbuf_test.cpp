#include <array>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/network_instream.h"
#include "streams/stipple_inbuf.h"
#include "streams/stream_error.h"

namespace {

using bytes = std::vector<unsigned char>;

// The position as (segment index, offset, remainder), read from a snapshot.
struct position
{
    std::uint32_t index;
    std::uint32_t offset;
    std::uint32_t remainder;
    bool operator==(const position&) const = default;
};

position where(const stipple_inbuf& in)
{
    const stipple_buffer_state s = in;
    return {s.segment_index(), s.offset(), s.remainder()};
}

// Two segments of 3 and 5 bytes, 01 02 03 | 04 05 06 07 08.
class StippleInbufTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        in_.add(first_.data(), first_.size());
        in_.add(second_.data(), second_.size());
    }

    std::array<unsigned char, 3> first_{0x01, 0x02, 0x03};
    std::array<unsigned char, 5> second_{0x04, 0x05, 0x06, 0x07, 0x08};
    stipple_inbuf in_;
};

// Catches a value read only from the current segment, or a position left on
// the wrong byte after crossing a boundary.
TEST_F(StippleInbufTest, IntAcrossSegmentBoundaryTakesThreeBytesThenOne)
{
    unsigned int value = 0;
    in_ >> value;
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(where(in_), (position{1, 1, 4}));
}

// Catches an exhausted read that moves the position or writes the destination.
TEST_F(StippleInbufTest, DoubleWithSevenBytesLeftThrowsAndMovesNothing)
{
    in_.skip(1);
    const position before = where(in_);
    double value = 3.25;
    try {
        in_ >> value;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_buffer_exhausted);
    }
    EXPECT_EQ(value, 3.25);
    EXPECT_EQ(in_.remainder(), 7u);
    EXPECT_EQ(where(in_), before);
    char next = 0;
    in_ >> next;
    EXPECT_EQ(next, 0x02);
}

// Catches a null or empty segment that gets listed and counted.
TEST_F(StippleInbufTest, NullOrEmptySegmentChangesNothing)
{
    const stipple_buffer_state before = in_;
    in_.add(nullptr, 5);
    in_.add(first_.data(), 0);
    const stipple_buffer_state after = in_;
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.remainder(), before.remainder());
    EXPECT_EQ(after.change_counter(), before.change_counter());
}

// Catches a skip that stops at the end of a segment instead of moving on to
// the start of the next, which breaks the next read.
TEST_F(StippleInbufTest, SkipEndingAtSegmentEndContinuesWithNextSegment)
{
    in_.skip(3);
    EXPECT_EQ(where(in_), (position{1, 0, 5}));
    unsigned char value = 0;
    in_ >> value;
    EXPECT_EQ(value, 0x04);
}

// Catches a skip over several segments that lands on the wrong byte.
TEST_F(StippleInbufTest, SkipAcrossBoundaryLandsOnTheRightByte)
{
    in_.skip(1);
    in_.skip(4);
    EXPECT_EQ(where(in_), (position{1, 2, 3}));
    unsigned char value = 0;
    in_ >> value;
    EXPECT_EQ(value, 0x06);
}

// Catches a used-up buffer that cannot continue when more bytes arrive.
TEST_F(StippleInbufTest, UsedUpBufferContinuesWithAddedSegment)
{
    in_.skip(8);
    EXPECT_EQ(where(in_), (position{2, 0, 0}));
    unsigned char value = 0;
    EXPECT_THROW(in_ >> value, stream_error);
    static constexpr std::array<unsigned char, 2> more{0x09, 0x0A};
    in_.add(more.data(), more.size());
    in_ >> value;
    EXPECT_EQ(value, 0x09);
}

// Catches a skip past the end that moves anything, and a skip of 0 that does.
TEST_F(StippleInbufTest, SkipBeyondRemainderThrowsAndMovesNothing)
{
    in_.skip(2);
    try {
        in_.skip(7);
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_buffer_exhausted);
    }
    in_.skip(0);
    EXPECT_EQ(where(in_), (position{0, 2, 6}));
}

// Catches a restore that does not bring back the position of the snapshot.
TEST_F(StippleInbufTest, RestoredSnapshotRereadsTheSameValues)
{
    in_.skip(1);
    const stipple_buffer_state mark = in_;
    unsigned char a = 0;
    unsigned short b = 0;
    unsigned char c = 0;
    in_ >> a >> b >> c;
    in_ = mark;
    unsigned char again = 0;
    in_ >> again;
    EXPECT_EQ(again, a);
    EXPECT_EQ(again, 0x02);
}

// Catches a restore that carries only the position and not the change counter.
TEST_F(StippleInbufTest, RestoreTakesAllFiveFields)
{
    stipple_inbuf other;
    other.add(first_.data(), first_.size());
    other.add(second_.data(), second_.size());
    other.clear();
    other.add(first_.data(), first_.size());
    other.add(second_.data(), second_.size());
    other.skip(4);
    in_ = static_cast<stipple_buffer_state>(other);
    const stipple_buffer_state s = in_;
    EXPECT_EQ(s.change_counter(), 5u);
    EXPECT_EQ(where(in_), (position{1, 1, 4}));
}

// Catches a snapshot from before new bytes arrived being applied to the new
// content: the size guard must ignore it.
TEST_F(StippleInbufTest, SnapshotIsIgnoredAfterAdd)
{
    const stipple_buffer_state mark = in_;
    in_.skip(2);
    static constexpr std::array<unsigned char, 1> more{0x09};
    in_.add(more.data(), more.size());
    in_ = mark;
    EXPECT_EQ(where(in_), (position{0, 2, 7}));
}

// Catches a clear that keeps the size or does not count as a change.
TEST_F(StippleInbufTest, ClearEmptiesAndCountsAChange)
{
    const std::uint32_t before = static_cast<stipple_buffer_state>(in_).change_counter();
    in_.clear();
    EXPECT_EQ(in_.get_size(), 0u);
    EXPECT_EQ(in_.remainder(), 0u);
    EXPECT_EQ(static_cast<stipple_buffer_state>(in_).change_counter(), before + 1);
    EXPECT_EQ(first_[0], 0x01);
}

// Catches a copy that shares the position with its source.
TEST_F(StippleInbufTest, CopyReadsIndependentlyFromTheCopiedPosition)
{
    in_.skip(2);
    stipple_inbuf copy(in_);
    unsigned short value = 0;
    copy >> value;
    EXPECT_EQ(value, 0x0403);
    EXPECT_EQ(in_.remainder(), 6u);
    stipple_inbuf assigned;
    assigned = copy;
    unsigned char next = 0;
    assigned >> next;
    EXPECT_EQ(next, 0x05);
    EXPECT_EQ(copy.remainder(), 4u);
}

// Catches a 32-bit size that would wrap: a buffer stays below 2^31 bytes.
TEST_F(StippleInbufTest, SegmentReaching2To31BytesIsRefused)
{
    const stipple_buffer_state before = in_;
    EXPECT_THROW(in_.add(first_.data(), 0x7FFFFFFFul), std::length_error);
    const stipple_buffer_state after = in_;
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.change_counter(), before.change_counter());
    in_.add(first_.data(), 0x7FFFFFFFul - 8);
    EXPECT_EQ(in_.get_size(), 0x7FFFFFFFul);
}

// A snapshot taken before a clear and restored after the buffer was refilled to the same
// size with other segments. The segments are cut from one 8-byte run each time.
struct stale_snapshot_case
{
    const char* name;
    std::vector<std::uint32_t> old_layout;
    std::uint32_t consumed;
    std::vector<std::uint32_t> new_layout;
    // A snapshot that still names the same byte of the new list is taken, as any other is.
    bool applies;
};

void PrintTo(const stale_snapshot_case& c, std::ostream* os)
{
    *os << c.name;
}

void add_layout(stipple_inbuf& in, const unsigned char* run, const std::vector<std::uint32_t>& l)
{
    for (std::uint32_t n : l) {
        in.add(run, n);
        run += n;
    }
}

class StippleInbufStaleSnapshotTest : public testing::TestWithParam<stale_snapshot_case>
{
};

// Catches a restore that takes a snapshot whose segment index, offset or remainder does not
// fit the current list, after which reads walk past the segments.
TEST_P(StippleInbufStaleSnapshotTest, RestoreOutsideTheCurrentListChangesNothing)
{
    const stale_snapshot_case& c = GetParam();
    stipple_inbuf in;
    stipple_buffer_state stale;
    {
        const std::vector<unsigned char> old_run{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
        add_layout(in, old_run.data(), c.old_layout);
        in.skip(c.consumed);
        stale = in;
        in.clear();
    }
    const std::array<unsigned char, 8> run{0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    add_layout(in, run.data(), c.new_layout);
    const position before = where(in);
    in = stale;
    const std::uint32_t start = c.applies ? c.consumed : 0;
    if (c.applies)
        EXPECT_EQ(where(in), (position{stale.segment_index(), stale.offset(), stale.remainder()}));
    else
        EXPECT_EQ(where(in), before);
    bytes rest(in.remainder());
    for (unsigned char& b : rest)
        in >> b;
    EXPECT_EQ(rest, bytes(run.begin() + start, run.end()));
    unsigned char past = 0;
    EXPECT_THROW(in >> past, stream_error);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StippleInbufStaleSnapshotTest,
                         testing::ValuesIn(std::vector<stale_snapshot_case>{
                             {"IndexPastTheList", {2, 2, 2, 2}, 7, {4, 4}, false},
                             {"OffsetPastTheSegment", {3, 5}, 7, {5, 3}, false},
                             {"RemainderDisagreesWithPosition", {2, 2, 4}, 5, {4, 2, 2}, false},
                             {"UsedUpPositionInsideTheList", {8}, 8, {4, 4}, false},
                             {"SameLayoutStillApplies", {3, 5}, 4, {3, 5}, true},
                             {"UsedUpOnUsedUpApplies", {2, 6}, 8, {5, 3}, true},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's framing: an 8-byte header (u16 total length, u16 session,
// u16 reserved, u16 id) and, for id 0x1630, an i32 position and a u32 length.
struct message
{
    std::uint16_t id;
    std::int32_t position;
    std::uint32_t length;
    bool operator==(const message&) const = default;
};

// Feeds received chunks and parses every whole message, rewinding on the
// exhausted code to the start of an incomplete one, as the protocol handler does.
class StippleParseLoopTest : public testing::Test
{
  protected:
    std::vector<message> receive(bytes chunk)
    {
        chunks_.push_back(std::move(chunk));
        in_.add(chunks_.back().data(), chunks_.back().size());
        std::vector<message> parsed;
        network_instream net(in_);
        while (in_.remainder() != 0) {
            const stipple_buffer_state start = in_;
            try {
                parsed.push_back(parse_one(net));
            } catch (stream_error code) {
                if (code != err_buffer_exhausted)
                    throw;
                in_ = start;
                break;
            }
        }
        return parsed;
    }

    static message parse_one(network_instream& net)
    {
        unsigned short total = 0;
        unsigned short session = 0;
        unsigned short reserved = 0;
        message m{};
        unsigned short id = 0;
        net >> total >> session >> reserved >> id;
        m.id = id;
        unsigned long body = total - 8u;
        if (id == 0x1630) {
            int position = 0;
            unsigned int length = 0;
            net >> position >> length;
            m.position = position;
            m.length = length;
            body -= 8;
        }
        net.skip(body);
        return m;
    }

    // Chunks stay where they are while listed, as the receive queue keeps them.
    std::deque<bytes> chunks_;
    stipple_inbuf in_;
};

const bytes ping{0x00, 0x08, 0x00, 0x01, 0x00, 0x00, 0x16, 0x01};
const bytes request{0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x16, 0x30,
                    0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x01, 0x80};
const message ping_message{0x1601, 0, 0};
const message request_message{0x1630, -2, 384};

// Catches a parse that takes a partial header as a message or loses bytes on
// the rewinds while a message dribbles in one byte at a time.
TEST_F(StippleParseLoopTest, MessageFedAsEightOneByteSegments)
{
    for (std::size_t i = 0; i + 1 < ping.size(); ++i)
        EXPECT_TRUE(receive({ping[i]}).empty()) << "after byte " << i;
    EXPECT_EQ(receive({ping.back()}), std::vector<message>{ping_message});
    EXPECT_EQ(in_.remainder(), 0u);
}

// Catches a rewind to the wrong place when a chunk ends inside a message: the
// whole first message is taken, the half of the second waits for its rest.
TEST_F(StippleParseLoopTest, OneAndAHalfMessagesThenTheRest)
{
    bytes chunk = request;
    chunk.insert(chunk.end(), request.begin(), request.begin() + 8);
    EXPECT_EQ(receive(chunk), std::vector<message>{request_message});
    EXPECT_EQ(in_.remainder(), 8u);
    EXPECT_EQ(receive(bytes(request.begin() + 8, request.end())),
              std::vector<message>{request_message});
    EXPECT_EQ(in_.remainder(), 0u);
}

// Catches a header split over chunks parsed with a byte lost at the seam.
TEST_F(StippleParseLoopTest, MessagesSplitInsideAValue)
{
    bytes all = ping;
    all.insert(all.end(), request.begin(), request.end());
    EXPECT_EQ(receive(bytes(all.begin(), all.begin() + 11)), std::vector<message>{ping_message});
    EXPECT_TRUE(receive(bytes(all.begin() + 11, all.begin() + 19)).empty());
    EXPECT_EQ(receive(bytes(all.begin() + 19, all.end())), std::vector<message>{request_message});
}

} // namespace
