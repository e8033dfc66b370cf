// Insertion stream that appends every value, in host order, to a byte array it
// owns and grows to exactly the length needed. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/out_stream_interface.h"
#include "streams/strova_export.h"

class STROVA64_API expandable_buffer : public out_stream_interface
{
  public:
    expandable_buffer();
    // The copy's array is exactly the source's length.
    expandable_buffer(const expandable_buffer& other);
    // Keeps this buffer's array when it is large enough.
    expandable_buffer& operator=(const expandable_buffer& other);
    ~expandable_buffer() override;

    // Every operation that grows the buffer allocates before it changes anything,
    // so a failed allocation leaves the buffer as it was, and refuses a length of
    // 2^32 bytes or more with std::length_error. Sources may lie inside the buffer.

    // Appends n bytes from p.
    void store(const unsigned char* p, unsigned long n);
    // Replaces the content by n bytes from p; n = 0 keeps the old content.
    void set_data_buf(const unsigned char* p, unsigned long n);
    // The array (null before the first allocation) and, in n, the length in use.
    const unsigned char* get_data_buf(unsigned long& n) const;
    unsigned long get_size() const;
    // Length 0; the array and its capacity stay for reuse.
    void clear();
    unsigned long capacity() const { return capacity_; }

    expandable_buffer& operator+=(const expandable_buffer& other);
    expandable_buffer operator+(const expandable_buffer& other) const;

    expandable_buffer& operator<<(bool value) override;
    expandable_buffer& operator<<(unsigned int value) override;
    expandable_buffer& operator<<(char value) override;
    expandable_buffer& operator<<(short value) override;
    expandable_buffer& operator<<(int value) override;
    expandable_buffer& operator<<(double value) override;
    expandable_buffer& operator<<(float value) override;
    expandable_buffer& operator<<(unsigned long value) override;
    expandable_buffer& operator<<(long value) override;
    expandable_buffer& operator<<(unsigned short value) override;
    expandable_buffer& operator<<(unsigned char value) override;
    // Appends n zero bytes through the byte and long insertions, so a derived
    // buffer sees them as ordinary values.
    void skip(unsigned long n) override;

  private:
    void append(const void* p, unsigned long n);
    // A new array of exactly n bytes holding the bytes in use; nothing changes yet.
    std::unique_ptr<unsigned char[]> grown(std::uint32_t n) const;

    std::unique_ptr<unsigned char[]> data_;
    std::uint32_t capacity_ = 0;
    std::uint32_t length_ = 0;
};
