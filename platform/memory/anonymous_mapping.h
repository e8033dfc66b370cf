// One block of private, zero-filled virtual memory, mapped at construction and unmapped at
// destruction. Owned by one object; not locked.
#pragma once

#include <cstdint>

namespace memory {

class anonymous_mapping
{
  public:
    // A block of bytes; empty (data null, size 0) when the memory cannot be obtained, with the
    // reason in error().
    explicit anonymous_mapping(std::uint64_t bytes);
    ~anonymous_mapping();
    anonymous_mapping(const anonymous_mapping&) = delete;
    anonymous_mapping& operator=(const anonymous_mapping&) = delete;

    std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }
    // 0, or the negative errno of the failed mapping (-EINVAL for a size of 0 or one that does
    // not fit the address space).
    int error() const { return error_; }

  private:
    std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    int error_ = 0;
};

} // namespace memory
