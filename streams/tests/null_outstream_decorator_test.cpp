#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/null_outstream_decorator.h"
#include "streams/stream_error.h"
#include "streams/tests/recording_streams.h"

namespace {

using strings = std::vector<std::string>;

// Catches a decorator that dereferences a missing target instead of throwing
// the no-stream code, on values, on skip and on verify.
TEST(NullOutstreamDecoratorTest, WithoutTargetThrowsNoStream)
{
    null_outstream_decorator decorator;
    EXPECT_EQ(decorator.get_stream(), nullptr);
    EXPECT_THROW(decorator.verify(), stream_error);
    try {
        decorator << 5;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, 0xFFFFFFFCu);
    }
    try {
        decorator.skip(3);
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_no_stream);
    }
}

// Catches a slot forwarded to another type's slot (above all the two long
// slots, which swap places in the insertion interface) or a value altered.
TEST(NullOutstreamDecoratorTest, PassesEverySlotUnchangedToTheSameSlot)
{
    recording_outstream target;
    null_outstream_decorator decorator;
    decorator.set_stream(target);
    decorator << true << 7u << 'a' << static_cast<short>(-2) << -3 << 1.0 << 1.5f << 9ul << -4L
              << static_cast<unsigned short>(0x1630) << static_cast<unsigned char>(0xAB);
    decorator.skip(6);
    EXPECT_EQ(target.calls(),
              (strings{"bool:1", "uint:7", "char:61", "short:fffe", "int:fffffffd",
                       "double:3ff0000000000000", "float:3fc00000", "ulong:9",
                       "long:fffffffffffffffc", "ushort:1630", "uchar:ab", "skip:6"}));
}

// Catches an insertion that returns the target, so a chain would bypass the
// decorator after its first value.
TEST(NullOutstreamDecoratorTest, ChainedInsertionsReturnTheDecorator)
{
    recording_outstream target;
    null_outstream_decorator decorator;
    decorator.set_stream(target);
    EXPECT_EQ(&(decorator << 1), &decorator);
}

// Catches a set_stream that keeps the first target.
TEST(NullOutstreamDecoratorTest, SetStreamRedirectsLaterValues)
{
    recording_outstream first;
    recording_outstream second;
    null_outstream_decorator decorator;
    decorator.set_stream(first);
    decorator << 1;
    decorator.set_stream(second);
    decorator << 2;
    EXPECT_EQ(first.calls(), strings{"int:1"});
    EXPECT_EQ(second.calls(), strings{"int:2"});
    EXPECT_EQ(decorator.get_stream(), &second);
}

// Catches a copy that loses the target, or a destructor that harms it.
TEST(NullOutstreamDecoratorTest, CopySharesTargetAndLeavesItUsable)
{
    recording_outstream target;
    auto original = std::make_unique<null_outstream_decorator>();
    original->set_stream(target);
    null_outstream_decorator copy(*original);
    original.reset();
    copy << 3;
    null_outstream_decorator assigned;
    assigned = copy;
    assigned << 4;
    EXPECT_EQ(target.calls(), (strings{"int:3", "int:4"}));
}

// Catches a decorator that swallows or translates a target's code.
TEST(NullOutstreamDecoratorTest, TargetCodePassesThroughUnchanged)
{
    recording_outstream target;
    target.fail_with(err_buffer_exhausted);
    null_outstream_decorator decorator;
    decorator.set_stream(target);
    try {
        decorator << 1.0;
        FAIL() << "no throw";
    } catch (stream_error code) {
        EXPECT_EQ(code, err_buffer_exhausted);
    }
}

} // namespace
