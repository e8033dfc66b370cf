#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "station/core/images/dynamic_buff.h"

namespace {

std::string text_of(const dynamic_buff& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// Catches storage that is not reused for a length that fits, or not grown for one that does not.
TEST(DynamicBuffTest, GrowsOnlyWhenNeeded)
{
    dynamic_buff b;
    EXPECT_TRUE(b.assign("abcdefgh", 8));
    const std::uint8_t* storage = b.data();
    EXPECT_EQ(b.capacity(), 8u);
    EXPECT_TRUE(b.assign("xyz", 3));
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(text_of(b), "xyz");
    EXPECT_TRUE(b.assign("0123456789", 10));
    EXPECT_EQ(b.capacity(), 10u);
    EXPECT_EQ(text_of(b), "0123456789");
}

// Catches a null source refused or a zero length that frees the storage.
TEST(DynamicBuffTest, NullBytesAndZeroLength)
{
    dynamic_buff b;
    EXPECT_TRUE(b.assign(nullptr, 16));
    EXPECT_EQ(b.size(), 16u);
    EXPECT_NE(b.data(), nullptr);
    const std::uint8_t* storage = b.data();
    EXPECT_TRUE(b.assign("q", 0));
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.data(), storage);
    EXPECT_EQ(b.capacity(), 16u);
}

// Catches a copy from the buffer's own bytes that goes wrong where source and target overlap.
TEST(DynamicBuffTest, AssignFromOwnBytes)
{
    dynamic_buff b;
    b.assign("abcdef", 6);
    b.assign(b.data() + 2, 4);
    EXPECT_EQ(text_of(b), "cdef");
}

// Catches a copy that shares storage or loses the tag.
TEST(DynamicBuffTest, CopyHasOwnStorageOfExactSize)
{
    dynamic_buff b;
    b.assign("abcdefgh", 8);
    b.assign("abc", 3);
    b.set_tag(77);
    dynamic_buff copy(b);
    EXPECT_NE(copy.data(), b.data());
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(copy.tag(), 77u);
    EXPECT_EQ(text_of(copy), "abc");
    dynamic_buff other;
    other = b;
    other = other;
    EXPECT_EQ(text_of(other), "abc");
    EXPECT_EQ(other.tag(), 77u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// In a child process: 0 when an assign that cannot get its storage keeps the buffer as it was.
int grow_beyond_address_space()
{
    dynamic_buff b;
    b.assign("keep", 4);
    const rlimit limit{std::size_t(1) << 30, std::size_t(1) << 30};
    setrlimit(RLIMIT_AS, &limit);
    const bool stored = b.assign(nullptr, 0xFFFFFFFFu);
    const bool kept = b.size() == 4 && std::memcmp(b.data(), "keep", 4) == 0;
    return !stored && kept ? 0 : 1;
}
#endif

// Catches an assign that frees the old storage before the new one is obtained: when the new
// storage cannot be had, the buffer must keep its bytes.
TEST(DynamicBuffTest, FailedGrowthKeepsBuffer)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(grow_beyond_address_space()), testing::ExitedWithCode(0), "");
#endif
}

} // namespace
