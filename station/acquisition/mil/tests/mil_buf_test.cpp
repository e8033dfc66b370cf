#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "station/acquisition/mil/mil_buf.h"
#include "station/acquisition/mil/tests/camera_system_fixture.h"

namespace {

constexpr std::uint64_t grab_attribute = 28 + 0x100000;

class MilBufTest : public camera_system_fixture
{
};

// A fresh buffer must read as a valid, zeroed image with the library's address and pitch.
TEST_F(MilBufTest, AllocGivesAValidClearedImage)
{
    imaging::sim::set_pitch_padding(16);
    mil_buf b;
    EXPECT_FALSE(b.valid());
    b.alloc(proxy_, {512, 128}, 8, grab_attribute);
    ASSERT_TRUE(b.valid());
    EXPECT_EQ(b.width(), 512u);
    EXPECT_EQ(b.height(), 128u);
    EXPECT_EQ(b.pitch(), 528);
    EXPECT_EQ(b.data(), reinterpret_cast<std::uint8_t*>(imaging::buf_inquire(
                            b.mil_id(), imaging::buffer_inquire_host_address)));
    EXPECT_EQ(b.data()[127 * 528 + 511], 0);
    EXPECT_EQ(b.attribute(), grab_attribute);
    b.fill(9);
    EXPECT_EQ(b.data()[127 * 528 + 511], 9);
    b.free();
}

// A second alloc on a valid buffer must change nothing, also with another size.
TEST_F(MilBufTest, AllocOnAValidBufferChangesNothing)
{
    mil_buf b;
    b.alloc(proxy_, {512, 128}, 8, grab_attribute);
    const std::uint64_t id = b.mil_id();
    const std::size_t objects = imaging::sim::live_objects();
    b.alloc(proxy_, {64, 64}, 8, 36);
    EXPECT_EQ(b.mil_id(), id);
    EXPECT_EQ(b.width(), 512u);
    EXPECT_EQ(imaging::sim::live_objects(), objects);
    b.free();
}

// free on a never-allocated buffer does nothing; after free the buffer is empty and gives its
// system reference back.
TEST_F(MilBufTest, FreeEmptiesTheBufferAndOnlyOnce)
{
    mil_buf never;
    imaging::sim::clear_call_log();
    never.free();
    EXPECT_TRUE(imaging::sim::call_log().empty());
    const std::uint32_t refs = truck_milsystem::references();
    mil_buf b;
    b.alloc(proxy_, {512, 128}, 8, grab_attribute);
    EXPECT_EQ(truck_milsystem::references(), refs + 1);
    b.free();
    EXPECT_FALSE(b.valid());
    EXPECT_EQ(b.width(), 0u);
    EXPECT_EQ(b.height(), 0u);
    EXPECT_EQ(b.mil_id(), 0u);
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(truck_milsystem::references(), refs);
    b.free();
}

// A failed allocation, or one without pixels in our memory, leaves an invalid buffer with
// identifier 0 and no library object behind.
TEST_F(MilBufTest, FailedOrUnmappedAllocationLeavesNothing)
{
    const std::size_t objects = imaging::sim::live_objects();
    imaging::sim::fail_buffer_allocations(1);
    mil_buf failed;
    failed.alloc(proxy_, {512, 128}, 8, grab_attribute);
    EXPECT_FALSE(failed.valid());
    EXPECT_EQ(failed.mil_id(), 0u);
    imaging::sim::unmapped_buffer_allocations(1);
    mil_buf unmapped;
    unmapped.alloc(proxy_, {512, 128}, 8, grab_attribute);
    EXPECT_FALSE(unmapped.valid());
    EXPECT_EQ(unmapped.mil_id(), 0u);
    EXPECT_EQ(imaging::sim::live_objects(), objects);
    imaging::sim::clear_call_log();
    unmapped.fill(3);
    EXPECT_TRUE(imaging::sim::call_log().empty()) << "fill on an invalid buffer does nothing";
}

// A buffer on a system that is not allocated is not valid.
TEST_F(MilBufTest, BufferOnAFreedSystemIsNotValid)
{
    mil_buf b;
    b.alloc(proxy_, {32, 32}, 8, 36);
    ASSERT_TRUE(b.valid());
    camera_.free();
    EXPECT_FALSE(b.valid());
}

// alloc_like copies the other buffer's system, size, type and attribute, only from a valid one.
TEST_F(MilBufTest, AllocLikeCopiesTheAttributes)
{
    mil_buf model;
    mil_buf copy;
    copy.alloc_like(model);
    EXPECT_FALSE(copy.valid());
    mil_system_proxy host_proxy(host_.get());
    model.alloc(host_proxy, {100, 40}, 8, 36);
    copy.alloc_like(model);
    ASSERT_TRUE(copy.valid());
    EXPECT_NE(copy.mil_id(), model.mil_id());
    EXPECT_EQ(copy.width(), 100u);
    EXPECT_EQ(copy.height(), 40u);
    EXPECT_EQ(copy.attribute(), 36u);
    EXPECT_EQ(copy.system().mil_id(), imaging::host_system);
    copy.free();
    model.free();
}

} // namespace
