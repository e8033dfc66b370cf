// Base of the insertion streams that pass every value on to a target stream.
// The target is borrowed, never owned; one thread at a time.
#pragma once

#include "streams/out_stream_interface.h"
#include "streams/strova_export.h"

class STROVA64_API outstream_decorator : public out_stream_interface
{
  public:
    outstream_decorator() = default;
    outstream_decorator(const outstream_decorator&) = default;
    outstream_decorator& operator=(const outstream_decorator&) = default;
    ~outstream_decorator() override;

    // Forwards n unchanged; throws err_no_stream without a target.
    void skip(unsigned long n) override;
    // The target, or null before set_stream.
    virtual out_stream_interface* get_stream() const;
    // Attaches target, replacing any earlier one; the caller keeps it alive.
    virtual void set_stream(out_stream_interface& target);

    // Throws err_no_stream unless a target is attached.
    void verify() const;

  protected:
    out_stream_interface& target() const { return *target_; }

  private:
    out_stream_interface* target_ = nullptr;
};
