#include <array>
#include <stdexcept>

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

} // namespace
