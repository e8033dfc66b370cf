// Extraction stream over a list of caller-owned read-only segments, read as one
// run of bytes in host order without copying them. The caller keeps every listed
// segment alive and unchanged. One thread at a time.
#pragma once

#include <memory>

#include "streams/in_stream_interface.h"
#include "streams/stipple_buffer_state.h"
#include "streams/strova_export.h"

class const_stipple_buffer;

class STROVA64_API stipple_inbuf : public in_stream_interface
{
  public:
    stipple_inbuf();
    // The copy reads the same memory from the same position, independently.
    stipple_inbuf(const stipple_inbuf& other);
    stipple_inbuf& operator=(const stipple_inbuf& other);
    ~stipple_inbuf() override;

    // Appends a segment; null or empty is ignored. A used-up buffer continues
    // with the new bytes. Throws std::length_error at 2^31 bytes in total.
    void add(const unsigned char* p, unsigned long n);
    // Forgets every segment; the memory is not touched.
    void clear();
    unsigned long get_size() const;
    unsigned long remainder() const;

    // Snapshot of the position.
    operator stipple_buffer_state() const;
    // Rewinds to a snapshot taken while the buffer had the same size and whose position
    // is a byte of the current segments; otherwise changes nothing.
    stipple_inbuf& operator=(const stipple_buffer_state& s);

    // Each read throws err_buffer_exhausted, moving nothing, when too few bytes
    // remain. A bool is true for any non-zero byte.
    stipple_inbuf& operator>>(bool& value) override;
    stipple_inbuf& operator>>(unsigned int& value) override;
    stipple_inbuf& operator>>(char& value) override;
    stipple_inbuf& operator>>(short& value) override;
    stipple_inbuf& operator>>(int& value) override;
    stipple_inbuf& operator>>(double& value) override;
    stipple_inbuf& operator>>(float& value) override;
    stipple_inbuf& operator>>(long& value) override;
    stipple_inbuf& operator>>(unsigned long& value) override;
    stipple_inbuf& operator>>(unsigned short& value) override;
    stipple_inbuf& operator>>(unsigned char& value) override;
    void skip(unsigned long n) override;

  private:
    std::unique_ptr<const_stipple_buffer> buffer_;
};
