// One block of private, zero-filled memory for a track ring, mapped at construction and
// unmapped at destruction. Owned by one grabber; not locked.
#pragma once

#include <cstdint>

class ring_memory
{
  public:
    // A block of bytes; empty (data null, size 0) when the memory cannot be obtained.
    explicit ring_memory(std::uint64_t bytes);
    ~ring_memory();
    ring_memory(const ring_memory&) = delete;
    ring_memory& operator=(const ring_memory&) = delete;

    std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }

  private:
    std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};
