#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/core/images/dynamic_buff_proxy.h"

namespace {

class DynamicBuffProxyTest : public testing::Test
{
  protected:
    proxy_registry<dynamic_buff>& registry() { return global_.object(); }

  private:
    byte_buffer_registry global_;
};

std::string text_of(const dynamic_buff_proxy& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Catches a chunk handle that loses its bytes or tag, or copies them when it is copied.
TEST_F(DynamicBuffProxyTest, CopiesShareUntilWritten)
{
    dynamic_buff_proxy a("chunk", 5, 42);
    dynamic_buff_proxy b(a);
    EXPECT_EQ(text_of(b), "chunk");
    EXPECT_EQ(b.tag(), 42u);
    EXPECT_EQ(a.data(), b.data()) << "a copy shares the bytes";
    EXPECT_EQ(registry().share_count(&a), 2u);

    b.set_tag(7);
    EXPECT_EQ(a.tag(), 42u);
    EXPECT_EQ(b.tag(), 7u);
    EXPECT_EQ(registry().share_count(&a), 1u);
    EXPECT_EQ(registry().share_count(&b), 1u);
    EXPECT_EQ(text_of(b), "chunk");
}

// Catches a destroyed sharer that deletes the buffer, or a last handle that does not.
TEST_F(DynamicBuffProxyTest, LastHandleDeletesBuffer)
{
    {
        auto first = std::make_unique<dynamic_buff_proxy>("x", 1, 0);
        dynamic_buff_proxy second(*first);
        first.reset();
        EXPECT_EQ(registry().share_count(&second), 1u);
        EXPECT_EQ(text_of(second), "x");
        EXPECT_EQ(registry().live_buffers(), 1u);
    }
    EXPECT_EQ(registry().live_buffers(), 0u);
    EXPECT_EQ(registry().live_handles(), 0u);
}

// Catches assignment that leaks the old buffer or does not share the new one.
TEST_F(DynamicBuffProxyTest, AssignmentRebinds)
{
    dynamic_buff_proxy a("aa", 2, 1);
    dynamic_buff_proxy b("bbb", 3, 2);
    b = a;
    b = b;
    EXPECT_EQ(text_of(b), "aa");
    EXPECT_EQ(registry().live_buffers(), 1u);
    EXPECT_TRUE(b.assign(nullptr, 16));
    EXPECT_EQ(b.size(), 16u);
    EXPECT_EQ(a.size(), 2u);
    EXPECT_TRUE(b.assign("z", 0));
    EXPECT_EQ(b.size(), 0u);
}

// Catches unguarded registry state when the link's channel thread queues chunks that the host
// thread copies and releases (run under TSan).
TEST_F(DynamicBuffProxyTest, HandlesOnSeveralThreads)
{
    dynamic_buff_proxy shared("shared", 6, 5);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 500; ++i) {
                dynamic_buff_proxy mine(shared);
                const std::string own = "thread " + std::to_string(t);
                mine.assign(own.data(), static_cast<std::uint32_t>(own.size()));
                EXPECT_EQ(text_of(mine), own);
                EXPECT_EQ(shared.tag(), 5u);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(text_of(shared), "shared");
    EXPECT_EQ(registry().live_handles(), 1u);
}

// Catches handles that crash when the process declares no registry.
TEST(DynamicBuffProxyNoRegistryTest, ReadsEmpty)
{
    dynamic_buff_proxy b("abc", 3, 1);
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_FALSE(b.assign("abc", 3));
}

} // namespace
