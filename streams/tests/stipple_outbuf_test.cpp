#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/stipple_outbuf.h"
#include "streams/stream_error.h"

namespace {

// Two segments of 3 and 5 bytes over memory pre-set to a marker.
class StippleOutbufTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        first_.fill(0xEE);
        second_.fill(0xEE);
        out_.add(first_.data(), first_.size());
        out_.add(second_.data(), second_.size());
    }

    std::array<unsigned char, 3> first_{};
    std::array<unsigned char, 5> second_{};
    stipple_outbuf out_;
};

// Catches a write that spills past a segment's end instead of continuing in
// the next segment.
TEST_F(StippleOutbufTest, IntAcrossSegmentBoundaryFillsBoth)
{
    out_ << static_cast<unsigned char>(0xAA) << 0x04030201;
    EXPECT_EQ(first_, (std::array<unsigned char, 3>{0xAA, 0x01, 0x02}));
    EXPECT_EQ(second_, (std::array<unsigned char, 5>{0x03, 0x04, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(out_.remainder(), 3u);
}

// Catches a write without room that writes part of the value or moves on.
TEST_F(StippleOutbufTest, WriteWithoutRoomThrowsAndWritesNothing)
{
    out_.skip(2);
    try {
        out_ << 1.0;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_buffer_exhausted);
    }
    EXPECT_EQ(first_, (std::array<unsigned char, 3>{0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(out_.remainder(), 6u);
    out_ << 7;
    EXPECT_EQ(first_[2], 0x07);
}

// Catches a skip that writes zeros (or anything) over the caller's bytes.
TEST_F(StippleOutbufTest, SkipLeavesTheCallersBytes)
{
    first_.fill(0);
    out_.skip(4);
    out_ << static_cast<unsigned char>(0x55);
    EXPECT_EQ(first_, (std::array<unsigned char, 3>{0, 0, 0}));
    EXPECT_EQ(second_[0], 0xEE);
    EXPECT_EQ(second_[1], 0x55);
}

// Catches a restore that does not rewind the write position.
TEST_F(StippleOutbufTest, RestoredSnapshotRewritesFromTheSamePlace)
{
    out_ << static_cast<short>(0x0101);
    const stipple_buffer_state mark = out_;
    out_ << 0x02020202;
    out_ = mark;
    out_ << static_cast<unsigned char>(0x33);
    EXPECT_EQ(first_[2], 0x33);
    EXPECT_EQ(out_.remainder(), 5u);
}

// Catches a null or empty segment that gets listed, and a clear that keeps room.
TEST_F(StippleOutbufTest, NullOrEmptyIgnoredAndClearEmpties)
{
    out_.add(nullptr, 4);
    out_.add(first_.data(), 0);
    EXPECT_EQ(out_.get_size(), 8u);
    out_.clear();
    EXPECT_EQ(out_.get_size(), 0u);
    EXPECT_THROW(out_ << true, stream_error);
    EXPECT_THROW(out_.add(first_.data(), 0x80000000ul), std::length_error);
}

// Catches a copy that shares the write position with its source.
TEST_F(StippleOutbufTest, CopyWritesIndependentlyIntoTheSameMemory)
{
    stipple_outbuf copy(out_);
    copy << static_cast<unsigned char>(0x11);
    out_ << static_cast<unsigned char>(0x22);
    EXPECT_EQ(first_[0], 0x22);
    EXPECT_EQ(copy.remainder(), 7u);
}

// A snapshot taken before a clear and restored after the buffer was refilled to the same
// size with other segments, cut from one 8-byte run each time; the old run is gone by then.
struct stale_snapshot_case
{
    const char* name;
    std::vector<std::uint32_t> old_layout;
    std::uint32_t written;
    std::vector<std::uint32_t> new_layout;
    bool applies;
};

void PrintTo(const stale_snapshot_case& c, std::ostream* os)
{
    *os << c.name;
}

void add_layout(stipple_outbuf& out, unsigned char* run, const std::vector<std::uint32_t>& l)
{
    for (std::uint32_t n : l) {
        out.add(run, n);
        run += n;
    }
}

class StippleOutbufStaleSnapshotTest : public testing::TestWithParam<stale_snapshot_case>
{
};

// Catches a restore that takes a snapshot whose segment index, offset or room does not fit
// the current list, after which writes go through a segment that is no longer listed.
TEST_P(StippleOutbufStaleSnapshotTest, RestoreOutsideTheCurrentListChangesNothing)
{
    const stale_snapshot_case& c = GetParam();
    stipple_outbuf out;
    stipple_buffer_state stale;
    {
        std::vector<unsigned char> old_run(8, 0);
        add_layout(out, old_run.data(), c.old_layout);
        out.skip(c.written);
        stale = out;
        out.clear();
    }
    std::array<unsigned char, 8> run{};
    run.fill(0xEE);
    add_layout(out, run.data(), c.new_layout);
    out = stale;
    const std::uint32_t start = c.applies ? c.written : 0;
    EXPECT_EQ(out.remainder(), 8u - start);
    unsigned char value = 0x30;
    while (out.remainder() > 0)
        out << value++;
    EXPECT_THROW(out << value, stream_error);
    std::array<unsigned char, 8> expected{};
    expected.fill(0xEE);
    for (std::uint32_t i = start; i < 8; ++i)
        expected[i] = static_cast<unsigned char>(0x30 + i - start);
    EXPECT_EQ(run, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StippleOutbufStaleSnapshotTest,
                         testing::ValuesIn(std::vector<stale_snapshot_case>{
                             {"IndexPastTheList", {2, 2, 2, 2}, 7, {4, 4}, false},
                             {"OffsetPastTheSegment", {3, 5}, 7, {5, 3}, false},
                             {"RoomDisagreesWithPosition", {2, 2, 4}, 5, {4, 2, 2}, false},
                             {"FullPositionInsideTheList", {8}, 8, {4, 4}, false},
                             {"SameLayoutStillApplies", {3, 5}, 4, {3, 5}, true},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
