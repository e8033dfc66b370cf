/*
 * Keeps the borrowed target pointer that derived streams write through; skip calls verify first,
 * because target_ stays null until set_stream or a copy supplies one.
 */
#include "streams/outstream_decorator.h"

#include "streams/stream_error.h"

outstream_decorator::~outstream_decorator() = default;

void outstream_decorator::skip(unsigned long n)
{
    verify();
    target_->skip(n);
}

out_stream_interface* outstream_decorator::get_stream() const
{
    return target_;
}

void outstream_decorator::set_stream(out_stream_interface& target)
{
    target_ = &target;
}

void outstream_decorator::verify() const
{
    if (target_ == nullptr)
        throw stream_error{err_no_stream};
}
