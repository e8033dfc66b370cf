/*
 * Holds the borrowed target pointer and forwards skips to it. The pointer starts null, so verify
 * has to run before the target is used.
 */
#include "streams/instream_decorator.h"

#include "streams/stream_error.h"

instream_decorator::~instream_decorator() = default;

void instream_decorator::skip(unsigned long n)
{
    verify();
    target_->skip(n);
}

in_stream_interface* instream_decorator::get_stream() const
{
    return target_;
}

void instream_decorator::set_stream(in_stream_interface& target)
{
    target_ = &target;
}

void instream_decorator::verify() const
{
    if (target_ == nullptr)
        throw stream_error{err_no_stream};
}
