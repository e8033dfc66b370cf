#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "streams/expandable_buffer.h"

namespace {

// Set by a test to make the next array allocation of the process fail.
bool fail_next_array_allocation = false;

} // namespace

// Array allocations go through malloc so that a test can make one fail; the
// matching deletes free them.
void* operator new[](std::size_t n)
{
    if (fail_next_array_allocation) {
        fail_next_array_allocation = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using bytes = std::vector<unsigned char>;

bytes content(const expandable_buffer& buffer)
{
    unsigned long n = 0;
    const unsigned char* data = buffer.get_data_buf(n);
    return data == nullptr ? bytes{} : bytes(data, data + n);
}

expandable_buffer holding(const bytes& b)
{
    expandable_buffer buffer;
    buffer.store(b.data(), b.size());
    return buffer;
}

// Counts the values a skip inserts, to show they go through the virtual slots.
class counting_buffer : public expandable_buffer
{
  public:
    counting_buffer& operator<<(unsigned char value) override
    {
        ++bytes_;
        expandable_buffer::operator<<(value);
        return *this;
    }
    counting_buffer& operator<<(long value) override
    {
        ++longs_;
        expandable_buffer::operator<<(value);
        return *this;
    }
    using expandable_buffer::operator<<;

    int bytes_ = 0;
    int longs_ = 0;
};

// Catches an allocation for nothing.
TEST(ExpandableBufferTest, StoreOfNothingAllocatesNothing)
{
    expandable_buffer buffer;
    const unsigned char byte = 1;
    buffer.store(&byte, 0);
    unsigned long n = 7;
    EXPECT_EQ(buffer.get_data_buf(n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buffer.capacity(), 0u);
}

// Catches growth that is not exact-fit or a clear that drops the array.
TEST(ExpandableBufferTest, GrowsExactlyAndReusesTheArrayAfterClear)
{
    expandable_buffer buffer = holding(bytes(16, 0xAB));
    EXPECT_EQ(buffer.capacity(), 16u);
    unsigned long n = 0;
    const unsigned char* array = buffer.get_data_buf(n);
    buffer.clear();
    EXPECT_EQ(buffer.get_size(), 0u);
    buffer.store(bytes(8, 0x01).data(), 8);
    EXPECT_EQ(buffer.capacity(), 16u);
    EXPECT_EQ(buffer.get_data_buf(n), array);
    EXPECT_EQ(content(buffer), bytes(8, 0x01));
    buffer << 1 << 2 << true;
    EXPECT_EQ(buffer.capacity(), 17u);
}

// Catches set_data_buf with nothing that empties the buffer.
TEST(ExpandableBufferTest, SetDataBufOfNothingKeepsTheContent)
{
    expandable_buffer buffer = holding(bytes(10, 0x5A));
    buffer.set_data_buf(nullptr, 0);
    EXPECT_EQ(content(buffer), bytes(10, 0x5A));
}

// Catches set_data_buf that appends instead of replacing.
TEST(ExpandableBufferTest, SetDataBufReplacesTheContent)
{
    expandable_buffer buffer = holding({1, 2, 3, 4});
    const bytes shorter{9, 8};
    buffer.set_data_buf(shorter.data(), shorter.size());
    EXPECT_EQ(content(buffer), shorter);
    EXPECT_EQ(buffer.capacity(), 4u);
    const bytes longer{7, 7, 7, 7, 7, 7};
    buffer.set_data_buf(longer.data(), longer.size());
    EXPECT_EQ(content(buffer), longer);
    EXPECT_EQ(buffer.capacity(), 6u);
}

// Catches the bytes of a buffer set from its own tail being copied over
// themselves instead of moved.
TEST(ExpandableBufferTest, SetDataBufFromItsOwnBytesMoves)
{
    expandable_buffer buffer = holding({1, 2, 3, 4, 5, 6, 7, 8});
    unsigned long n = 0;
    const unsigned char* data = buffer.get_data_buf(n);
    buffer.set_data_buf(data + 2, 6);
    EXPECT_EQ(content(buffer), (bytes{3, 4, 5, 6, 7, 8}));
}

// Catches an append from the buffer itself that reads the array after freeing
// it (b += b), the fault the sanitizer build shows as a use after free.
TEST(ExpandableBufferTest, AppendingItselfDoublesTheContent)
{
    expandable_buffer buffer = holding({1, 2, 3});
    buffer += buffer;
    EXPECT_EQ(content(buffer), (bytes{1, 2, 3, 1, 2, 3}));
    unsigned long n = 0;
    const unsigned char* data = buffer.get_data_buf(n);
    buffer.store(data + 1, 2);
    EXPECT_EQ(content(buffer), (bytes{1, 2, 3, 1, 2, 3, 2, 3}));
}

// Catches a buffer appending in network order or at the wrong width.
TEST(ExpandableBufferTest, AppendsValuesInHostOrder)
{
    expandable_buffer buffer;
    buffer << static_cast<short>(0x1234) << true << -1L << 0x0102ul;
    EXPECT_EQ(content(buffer),
              (bytes{0x34, 0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x00, 0x00}));
}

// Catches a skip that inserts the wrong count or bypasses the virtual slots.
TEST(ExpandableBufferTest, SkipAppendsZerosThroughTheByteAndLongSlots)
{
    counting_buffer buffer;
    buffer << static_cast<unsigned char>(0xFF);
    buffer.skip(6);
    EXPECT_EQ(content(buffer), (bytes{0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(buffer.bytes_, 3);
    EXPECT_EQ(buffer.longs_, 1);
    buffer.skip(0);
    EXPECT_EQ(buffer.get_size(), 7u);
}

// Catches an assignment that shrinks a large array or keeps the old length.
TEST(ExpandableBufferTest, AssignmentKeepsALargerCapacity)
{
    expandable_buffer target = holding(bytes(100, 0xCC));
    target = holding({1, 2, 3, 4});
    EXPECT_EQ(target.capacity(), 100u);
    EXPECT_EQ(content(target), (bytes{1, 2, 3, 4}));
    expandable_buffer small = holding({9});
    small = target;
    EXPECT_EQ(small.capacity(), 4u);
    EXPECT_EQ(content(small), (bytes{1, 2, 3, 4}));
    small = small;
    EXPECT_EQ(content(small), (bytes{1, 2, 3, 4}));
}

// Catches a copy that takes the source's capacity or shares its array.
TEST(ExpandableBufferTest, CopyIsExactlyTheSourcesLength)
{
    expandable_buffer source = holding(bytes(100, 0));
    source.clear();
    source.store(bytes{1, 2, 3}.data(), 3);
    expandable_buffer copy(source);
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_EQ(content(copy), (bytes{1, 2, 3}));
    source.clear();
    source << static_cast<unsigned char>(9);
    EXPECT_EQ(content(copy), (bytes{1, 2, 3}));
}

// Catches a sum that changes its left operand or orders the bytes wrongly.
TEST(ExpandableBufferTest, SumHoldsBothLeftFirst)
{
    const expandable_buffer a = holding({1, 2});
    const expandable_buffer b = holding({3, 4, 5});
    const expandable_buffer sum = a + b;
    EXPECT_EQ(content(sum), (bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(content(a), (bytes{1, 2}));
    expandable_buffer c = holding({6});
    c += expandable_buffer();
    EXPECT_EQ(content(c), bytes{6});
}

// Catches a length that wraps its 32 bits: refused before anything changes.
TEST(ExpandableBufferTest, LengthReaching2To32IsRefusedUnchanged)
{
    expandable_buffer buffer = holding({1, 2, 3});
    const unsigned char byte = 0;
    EXPECT_THROW(buffer.store(&byte, 0xFFFFFFFDul), std::length_error);
    EXPECT_THROW(buffer.skip(0xFFFFFFFDul), std::length_error);
    EXPECT_THROW(buffer.set_data_buf(&byte, 0x100000000ul), std::length_error);
    EXPECT_EQ(content(buffer), (bytes{1, 2, 3}));
    EXPECT_EQ(buffer.capacity(), 3u);
}

// Catches an operation that frees the old array before the new one exists, so
// that a failed allocation would leave the buffer without its bytes.
TEST(ExpandableBufferTest, FailedAllocationLeavesTheBufferAsItWas)
{
    expandable_buffer buffer = holding({1, 2, 3});
    const bytes longer(8, 0x77);
    const expandable_buffer large = holding(longer);
    fail_next_array_allocation = true;
    EXPECT_THROW(buffer.store(longer.data(), longer.size()), std::bad_alloc);
    fail_next_array_allocation = true;
    EXPECT_THROW(buffer.set_data_buf(longer.data(), longer.size()), std::bad_alloc);
    fail_next_array_allocation = true;
    EXPECT_THROW(buffer = large, std::bad_alloc);
    fail_next_array_allocation = true;
    EXPECT_THROW(buffer += large, std::bad_alloc);
    fail_next_array_allocation = false;
    EXPECT_EQ(content(buffer), (bytes{1, 2, 3}));
    EXPECT_EQ(buffer.capacity(), 3u);
}

} // namespace
