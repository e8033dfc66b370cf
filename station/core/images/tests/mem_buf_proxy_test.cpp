#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "station/core/images/mem_buf_proxy.h"
#include "station/core/images/tests/image_test_support.h"

namespace {

class MemBufProxyTest : public testing::Test
{
  protected:
    proxy_registry<mem_2D_buf>& registry() { return global_.object(); }

  private:
    image_buffer_registry global_;
};

bool all_pixels(const _matrix_2D& img, std::uint8_t v)
{
    for (std::uint32_t y = 0; y < img.height(); ++y)
        if (!row_is(img, y, 0, img.width(), v))
            return false;
    return true;
}

// Catches a new handle that claims pixels, and a resize that does not reach the image.
TEST_F(MemBufProxyTest, NewHandleIsEmptyUntilResized)
{
    mem_buf_proxy img;
    EXPECT_FALSE(img.valid());
    EXPECT_EQ(img.width(), 0u);
    EXPECT_EQ(img.height(), 0u);
    EXPECT_TRUE(img.resize({512, 2304}));
    EXPECT_TRUE(img.valid());
    EXPECT_EQ(img.pitch(), 512);
    EXPECT_EQ(img.height(), 2304u);
    EXPECT_TRUE(all_pixels(img, 0));
}

// Catches a write through one handle that shows through its copy (copy on write), and a copy
// that duplicates the pixels before anybody writes.
TEST_F(MemBufProxyTest, CopyOnWrite)
{
    mem_buf_proxy a;
    a.resize({64, 32});
    a.fill(5);
    mem_buf_proxy b(a);
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(registry().live_buffers(), 1u);
    b.fill(9);
    EXPECT_NE(a.data(), b.data());
    EXPECT_TRUE(all_pixels(a, 5));
    EXPECT_TRUE(all_pixels(b, 9));

    mem_buf_proxy c;
    c = a;
    c.resize({8, 8});
    EXPECT_EQ(a.width(), 64u);
    EXPECT_EQ(c.width(), 8u);
}

// Catches copy_from of the handle itself clearing it, and copies from other kinds of image.
TEST_F(MemBufProxyTest, CopyFrom)
{
    mem_buf_proxy a;
    a.copy_from(patterned(40, 20));
    EXPECT_EQ(a.width(), 40u);
    EXPECT_TRUE(row_is_pattern(a, 19, 19, 40));
    a.copy_from(a);
    EXPECT_TRUE(row_is_pattern(a, 19, 19, 40));

    mem_buf_proxy b(a);
    mem_buf_proxy c;
    c.copy_from(b);
    EXPECT_TRUE(row_is_pattern(c, 10, 10, 40));
    EXPECT_NE(c.data(), a.data());

    b.copy_from(a);
    EXPECT_TRUE(row_is_pattern(b, 0, 0, 40));
}

// Catches torn images or unguarded registry state when the serving threads cut and write their
// own copies of one shared image while the display thread reads it (run under TSan).
TEST_F(MemBufProxyTest, SharedAcrossThreadsWithoutTearing)
{
    mem_buf_proxy shared;
    shared.resize({512, 128});
    shared.fill(200);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared, t] {
            for (int i = 0; i < 50; ++i) {
                mem_buf_proxy mine(shared);
                const auto value = static_cast<std::uint8_t>(t * 50 + i % 50);
                mine.fill(value);
                ASSERT_TRUE(all_pixels(mine, value));
                mem_buf_proxy reader(shared);
                ASSERT_EQ(reader.width(), 512u);
                mem_2D_buf snapshot;
                snapshot.copy_from(reader);
                ASSERT_TRUE(all_pixels(snapshot, 200));
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(all_pixels(shared, 200));
    EXPECT_EQ(registry().live_handles(), 1u);
    EXPECT_EQ(registry().live_buffers(), 1u);
}

} // namespace
