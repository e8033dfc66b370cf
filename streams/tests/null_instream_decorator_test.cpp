#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/null_instream_decorator.h"
#include "streams/stream_error.h"
#include "streams/tests/recording_streams.h"

namespace {

using strings = std::vector<std::string>;

// Catches a read without a target that touches the destination or crashes.
TEST(NullInstreamDecoratorTest, WithoutTargetThrowsNoStreamAndKeepsDestination)
{
    null_instream_decorator decorator;
    EXPECT_EQ(decorator.get_stream(), nullptr);
    int value = 42;
    try {
        decorator >> value;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_no_stream);
    }
    EXPECT_EQ(value, 42);
    EXPECT_THROW(decorator.skip(1), stream_error);
}

// Catches a slot read through another type's slot (the long slots above all).
TEST(NullInstreamDecoratorTest, ReadsEverySlotFromTheSameSlot)
{
    recording_instream target;
    null_instream_decorator decorator;
    decorator.set_stream(target);
    bool b = false;
    unsigned int u = 0;
    char c = 0;
    short s = 0;
    int i = 0;
    double d = 0;
    float f = 0;
    long l = 0;
    unsigned long ul = 0;
    unsigned short us = 0;
    unsigned char uc = 0;
    decorator >> b >> u >> c >> s >> i >> d >> f >> l >> ul >> us >> uc;
    decorator.skip(9);
    EXPECT_EQ(target.calls(), (strings{"bool", "uint", "char", "short", "int", "double", "float",
                                       "long", "ulong", "ushort", "uchar", "skip:9"}));
    EXPECT_TRUE(b);
    EXPECT_EQ(u, recording_instream::uint_value);
    EXPECT_EQ(c, recording_instream::char_value);
    EXPECT_EQ(s, recording_instream::short_value);
    EXPECT_EQ(i, recording_instream::int_value);
    EXPECT_EQ(d, recording_instream::double_value);
    EXPECT_EQ(f, recording_instream::float_value);
    EXPECT_EQ(l, recording_instream::long_value);
    EXPECT_EQ(ul, recording_instream::ulong_value);
    EXPECT_EQ(us, recording_instream::ushort_value);
    EXPECT_EQ(uc, recording_instream::uchar_value);
}

// Catches an extraction that returns the target instead of the decorator.
TEST(NullInstreamDecoratorTest, ChainedExtractionsReturnTheDecorator)
{
    recording_instream target;
    null_instream_decorator decorator;
    decorator.set_stream(target);
    int first = 0;
    EXPECT_EQ(&(decorator >> first), &decorator);
}

// Catches a copy that loses the target.
TEST(NullInstreamDecoratorTest, CopyReadsFromTheSameTarget)
{
    recording_instream target;
    null_instream_decorator original;
    original.set_stream(target);
    null_instream_decorator copy(original);
    EXPECT_EQ(copy.get_stream(), &target);
    int value = 0;
    copy >> value;
    EXPECT_EQ(value, recording_instream::int_value);
}

// Catches a decorator that swallows a target's code or lets the destination
// change when the target throws.
TEST(NullInstreamDecoratorTest, TargetCodePassesThroughAndKeepsDestination)
{
    recording_instream target;
    target.fail_with(err_buffer_exhausted);
    null_instream_decorator decorator;
    decorator.set_stream(target);
    short value = 17;
    try {
        decorator >> value;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_buffer_exhausted);
    }
    EXPECT_EQ(value, 17);
}

} // namespace
