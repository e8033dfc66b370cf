#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/requests/stored_frame_registry.h"

// Catches neighbouring ids being marked along with the added one, and clear leaving ids behind.
TEST(StoredFrameRegistryTest, AddMarksOnlyThatIdUntilCleared)
{
    stored_frame_registry registry;
    EXPECT_FALSE(registry.contains(10));
    registry.add(10);
    EXPECT_TRUE(registry.contains(10));
    EXPECT_FALSE(registry.contains(9));
    EXPECT_FALSE(registry.contains(11));
    EXPECT_FALSE(registry.contains(0));
    registry.clear();
    EXPECT_FALSE(registry.contains(10));
}

// Catches a registry that grows to id + 1 entries: the largest id from the wire must neither
// wrap to zero entries nor cost half a gigabyte.
TEST(StoredFrameRegistryTest, LargestIdsAreHeldWithoutWrapping)
{
    stored_frame_registry registry;
    registry.add(0xFFFFFFFFu);
    registry.add(0xFFFFFFFEu);
    EXPECT_TRUE(registry.contains(0xFFFFFFFFu));
    EXPECT_TRUE(registry.contains(0xFFFFFFFEu));
    EXPECT_FALSE(registry.contains(0xFFFFFFFDu));
    EXPECT_FALSE(registry.contains(0));
}

// Catches unlocked access: two report threads add while the display thread asks.
TEST(StoredFrameRegistryTest, ConcurrentAddsAreAllKept)
{
    stored_frame_registry registry;
    constexpr std::uint32_t per_thread = 2000;
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 2; ++t)
        threads.emplace_back([&registry, t] {
            for (std::uint32_t i = 0; i < per_thread; ++i)
                registry.add(i * 2 + t);
        });
    threads.emplace_back([&registry] {
        for (std::uint32_t i = 0; i < per_thread; ++i)
            (void)registry.contains(i);
    });
    for (auto& th : threads)
        th.join();
    for (std::uint32_t i = 0; i < per_thread * 2; ++i)
        EXPECT_TRUE(registry.contains(i)) << i;
}
