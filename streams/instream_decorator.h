// Base of the extraction streams that pass every value on to a target stream.
// The target is borrowed, never owned; one thread at a time.
#pragma once

#include "streams/in_stream_interface.h"
#include "streams/strova_export.h"

class STROVA64_API instream_decorator : public in_stream_interface
{
  public:
    instream_decorator() = default;
    instream_decorator(const instream_decorator&) = default;
    instream_decorator& operator=(const instream_decorator&) = default;
    ~instream_decorator() override;

    // Forwards n unchanged; throws err_no_stream without a target.
    void skip(unsigned long n) override;
    // The target, or null before set_stream.
    virtual in_stream_interface* get_stream() const;
    // Attaches target, replacing any earlier one; the caller keeps it alive.
    virtual void set_stream(in_stream_interface& target);

    // Throws err_no_stream unless a target is attached.
    void verify() const;

  protected:
    in_stream_interface& target() const { return *target_; }

  private:
    in_stream_interface* target_ = nullptr;
};
