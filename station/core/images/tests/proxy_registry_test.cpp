#include <gtest/gtest.h>

#include "station/core/images/dynamic_buff.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/proxy_registry.h"

namespace {

// Handles are identified by address only; these stand in for handle objects.
struct fake_handle
{
    char byte = 0;
};

using registry = proxy_registry<dynamic_buff>;

// Catches emptied entries that are not reused from the lowest index, and a table that shrinks.
TEST(ProxyRegistryTest, ReusesEmptiedEntry)
{
    registry r;
    fake_handle h[4];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(r.add_handle(&h[i]));
    r.remove_handle(&h[1]);
    EXPECT_EQ(r.find_handle(&h[1]), -1);
    ASSERT_TRUE(r.add_handle(&h[3]));
    EXPECT_EQ(r.find_handle(&h[3]), 1);
    EXPECT_EQ(r.handles_in_use(), 3u);
    EXPECT_EQ(r.live_handles(), 3u);
    EXPECT_EQ(r.live_buffers(), 3u);
}

// Catches tables that grow by the wrong amount or lose entries when they grow.
TEST(ProxyRegistryTest, GrowsByEight)
{
    registry r;
    fake_handle h[13];
    for (int i = 0; i < 4; ++i)
        r.add_handle(&h[i]);
    EXPECT_EQ(r.handle_capacity(), 4u);
    r.add_handle(&h[4]);
    EXPECT_EQ(r.handle_capacity(), 12u);
    EXPECT_EQ(r.buffer_capacity(), 12u);
    for (int i = 5; i < 12; ++i)
        r.add_handle(&h[i]);
    EXPECT_EQ(r.handle_capacity(), 12u);
    r.add_handle(&h[12]);
    EXPECT_EQ(r.handle_capacity(), 20u);
    for (int i = 0; i < 13; ++i)
        ASSERT_EQ(r.find_handle(&h[i]), i);
}

// Catches counts that do not follow sharing, copy on write that changes the other sharer, and
// a buffer deleted while a sharer remains.
TEST(ProxyRegistryTest, SharesCopiesOnWriteAndDeletesWithLast)
{
    registry r;
    fake_handle a, b;
    r.add_handle(&a);
    r.for_writing(&a)->assign("abc", 3);
    r.share(&a, &b);
    EXPECT_EQ(r.share_count(&a), 2u);
    EXPECT_EQ(r.for_reading(&a), r.for_reading(&b));
    EXPECT_EQ(r.live_buffers(), 1u);

    r.for_writing(&b)->set_tag(9);
    EXPECT_NE(r.for_reading(&a), r.for_reading(&b));
    EXPECT_EQ(r.for_reading(&a)->tag(), 0u);
    EXPECT_EQ(r.for_reading(&b)->size(), 3u) << "the copy holds the shared bytes";
    EXPECT_EQ(r.share_count(&a), 1u);
    EXPECT_EQ(r.share_count(&b), 1u);

    r.rebind(&b, &a);
    EXPECT_EQ(r.share_count(&a), 2u);
    EXPECT_EQ(r.live_buffers(), 1u) << "rebinding let go of b's own buffer";
    r.remove_handle(&a);
    EXPECT_EQ(r.share_count(&b), 1u);
    EXPECT_EQ(r.live_buffers(), 1u);
    r.remove_handle(&b);
    EXPECT_EQ(r.live_buffers(), 0u);
    EXPECT_EQ(r.live_handles(), 0u);
}

// Catches lookups of unknown handles that return a buffer.
TEST(ProxyRegistryTest, UnknownHandleHasNoBuffer)
{
    proxy_registry<mem_2D_buf> r;
    fake_handle stranger;
    EXPECT_EQ(r.for_reading(&stranger), nullptr);
    EXPECT_EQ(r.for_writing(&stranger), nullptr);
    EXPECT_EQ(r.share_count(&stranger), 0u);
    r.remove_handle(&stranger);
    r.rebind(&stranger, &stranger);
    EXPECT_EQ(r.live_handles(), 0u);
}

// Catches the registry leaking the buffers still registered when it goes (run under ASan).
TEST(ProxyRegistryTest, DestructionFreesRemainingBuffers)
{
    fake_handle h;
    registry r;
    r.add_handle(&h);
    r.for_writing(&h)->assign(nullptr, 1000);
}

} // namespace
