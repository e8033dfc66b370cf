// Insertion stream over a list of caller-owned writable segments, written as one
// run of bytes in host order. The caller keeps every listed segment alive and
// unchanged in size. One thread at a time.
#pragma once

#include <memory>

#include "streams/out_stream_interface.h"
#include "streams/stipple_buffer_state.h"
#include "streams/strova_export.h"

class nonconst_stipple_buffer;

class STROVA64_API stipple_outbuf : public out_stream_interface
{
  public:
    stipple_outbuf();
    // The copy writes into the same memory from the same position, independently.
    stipple_outbuf(const stipple_outbuf& other);
    stipple_outbuf& operator=(const stipple_outbuf& other);
    ~stipple_outbuf() override;

    // Appends a segment; null or empty is ignored. Throws std::length_error at
    // 2^31 bytes in total.
    void add(unsigned char* p, unsigned long n);
    // Forgets every segment; the memory is not touched.
    void clear();
    unsigned long get_size() const;
    // Room left.
    unsigned long remainder() const;

    // Snapshot of the position.
    operator stipple_buffer_state() const;
    // Rewinds to a snapshot taken while the buffer had the same size and whose position
    // is a byte of the current segments; otherwise changes nothing.
    stipple_outbuf& operator=(const stipple_buffer_state& s);

    // Each write throws err_buffer_exhausted, writing nothing, when too little
    // room is left. A bool is written as 1 or 0.
    stipple_outbuf& operator<<(bool value) override;
    stipple_outbuf& operator<<(unsigned int value) override;
    stipple_outbuf& operator<<(char value) override;
    stipple_outbuf& operator<<(short value) override;
    stipple_outbuf& operator<<(int value) override;
    stipple_outbuf& operator<<(double value) override;
    stipple_outbuf& operator<<(float value) override;
    stipple_outbuf& operator<<(unsigned long value) override;
    stipple_outbuf& operator<<(long value) override;
    stipple_outbuf& operator<<(unsigned short value) override;
    stipple_outbuf& operator<<(unsigned char value) override;
    // Passes over n bytes, leaving them as the caller's memory held them.
    void skip(unsigned long n) override;

  private:
    std::unique_ptr<nonconst_stipple_buffer> buffer_;
};
