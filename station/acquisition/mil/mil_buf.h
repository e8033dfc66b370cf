// An 8-bit 2-D image held in an imaging-library buffer, read like any other image through
// _matrix_2D. Allocated and freed explicitly by its owner (the destructor leaves the library
// buffer alone). A grab-ring buffer is written by the library's grab thread and read by the
// camera's frame-processing thread; everything else runs on one thread at a time.
#pragma once

#include <cstdint>

#include "station/acquisition/mil/mil_object.h"
#include "station/acquisition/mil/mil_system_proxy.h"
#include "station/core/images/_2D_buf.h"

class mil_buf : public mil_object, public _2D_buf
{
  public:
    mil_buf() = default;
    mil_buf(const mil_buf&) = delete;
    mil_buf& operator=(const mil_buf&) = delete;

    std::uint64_t handle() const override { return buffer_; }
    std::uint64_t id() const override { return buffer_; }

    // Allocated on an allocated system, with an identifier and pixels in the program's memory.
    bool valid() const override;
    std::int64_t pitch() const override { return static_cast<std::int64_t>(pitch_); }
    std::uint8_t* data() const override;
    // The library's clear; nothing on an invalid buffer.
    void fill(std::uint8_t value) override;

    // Only on a buffer that is not valid. A buffer the library cannot map into the program's
    // memory is freed again at once and stays not valid.
    void alloc(const mil_system_proxy& system, size_2D size, std::uint32_t type,
               std::uint64_t attribute);
    void alloc_like(const mil_buf& other);
    void free();

    const mil_system_proxy& system() const { return system_; }
    std::uint32_t type() const { return type_; }
    std::uint64_t attribute() const { return attribute_; }

  private:
    mil_system_proxy system_;
    std::uint64_t buffer_ = 0;
    std::uint64_t host_address_ = 0;
    std::uint64_t pitch_ = 0;
    std::uint32_t type_ = 0;
    std::uint64_t attribute_ = 0;
};

// The library's buffer clear.
void mil_clear_buffer(std::uint64_t buffer, double value);
