#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "station/core/geometry/adjust_image.h"
#include "station/core/geometry/adjust_image_proxy.h"
#include "station/core/globals/process_global.h"

namespace {

// The offset must accumulate signed steps and wrap like 32-bit arithmetic.
TEST(AdjustImageTest, AccumulatesSignedSteps)
{
    process_global<adjust_image_proxy> global;
    adjust_image offset;
    EXPECT_EQ(offset.get_offset(), 0);
    offset.adjust_offset(-48);
    offset.adjust_offset(-48);
    EXPECT_EQ(adjust_image().get_offset(), -96);
    offset.adjust_offset(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(offset.get_offset(), std::numeric_limits<std::int32_t>::max() - 95);
    EXPECT_EQ(offset.get_value3(), 96u);
    offset.set_value2(5);
    EXPECT_EQ(offset.get_value2(), 5u);
}

// The service object must not exist before the first offset operation.
TEST(AdjustImageTest, ServiceIsMadeOnFirstUse)
{
    adjust_image_proxy proxy;
    EXPECT_FALSE(proxy.has_service());
    proxy.get_value2();
    EXPECT_TRUE(proxy.has_service());
}

// Steps from two threads must never be lost.
TEST(AdjustImageTest, ConcurrentStepsAreNotLost)
{
    process_global<adjust_image_proxy> global;
    auto work = [](std::int32_t step) {
        for (int i = 0; i < 1000; ++i)
            adjust_image().adjust_offset(step);
    };
    std::thread a(work, 48);
    std::thread b(work, 48);
    a.join();
    b.join();
    EXPECT_EQ(adjust_image().get_offset(), 96000);
}

// Without a process-wide offset the handle must read 0 and drop changes.
TEST(AdjustImageTest, NoGlobalReadsZero)
{
    adjust_image offset;
    offset.adjust_offset(48);
    EXPECT_EQ(offset.get_offset(), 0);
}

} // namespace
