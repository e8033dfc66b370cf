#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/tests/image_test_support.h"

// Huge requests must come back as null rather than abort the sanitised runs.
#define KELVANE_SANITIZER_OPTIONS(name)                                                            \
    extern "C" __attribute__((visibility("default"), used)) const char* name()                     \
    {                                                                                              \
        return "allocator_may_return_null=1";                                                      \
    }
KELVANE_SANITIZER_OPTIONS(__asan_default_options)
KELVANE_SANITIZER_OPTIONS(__tsan_default_options)

namespace {

// Catches a shrink that frees the storage, a resize that leaves old pixels, and a regrowth
// within the held area that allocates again.
TEST(MemBufResizeTest, ReusesStorageWithinHeldArea)
{
    mem_2D_buf img = filled(512, 2304, 0xAA);
    std::uint8_t* const storage = img.data();

    img.resize({512, 768});
    EXPECT_EQ(img.data(), storage);
    EXPECT_TRUE(img.valid());
    EXPECT_EQ(img.width(), 512u);
    EXPECT_EQ(img.height(), 768u);
    EXPECT_EQ(img.pitch(), 512);
    for (std::uint32_t y = 0; y < 768; ++y)
        ASSERT_TRUE(row_is(img, y, 0, 512, 0));
    EXPECT_EQ(storage[393216], 0xAA) << "only the needed bytes are cleared";

    img.resize({512, 2304});
    EXPECT_EQ(img.data(), storage);
    EXPECT_EQ(img.allocated_height(), 2304u);

    img.resize({1024, 2304});
    EXPECT_EQ(img.allocated_width(), 1024u);
    EXPECT_TRUE(row_is(img, 2303, 0, 1024, 0));
}

// Catches a 0 x 0 resize treated as a failure.
TEST(MemBufResizeTest, ZeroByZeroIsValid)
{
    mem_2D_buf img;
    EXPECT_TRUE(img.resize({0, 0}));
    EXPECT_TRUE(img.valid());
    EXPECT_EQ(img.width(), 0u);
}

// Catches sizes multiplied in 32 bits (2^31 x 2^31 wraps to 0 and would pass as valid) and a
// failed allocation that leaves a half-made image or tells nobody.
TEST(MemBufResizeTest, FailedAllocationLeavesImageEmpty)
{
    recording_sink sink;
    mem_2D_buf img = filled(64, 64, 1);
    for (size_2D huge : {size_2D{0x80000000u, 0x80000000u}, size_2D{0xFFFFFFFFu, 0xFFFFFFFFu}}) {
        EXPECT_FALSE(img.resize(huge));
        EXPECT_FALSE(img.valid());
        EXPECT_EQ(img.width(), 0u);
        EXPECT_EQ(img.height(), 0u);
        EXPECT_EQ(img.data(), nullptr);
        EXPECT_EQ(img.allocated_width(), 0u);
        EXPECT_EQ(img.allocated_height(), 0u);
    }
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0], std::make_tuple(std::string("error"), std::string("text 142"),
                                             std::string("text 121")));
    img.fill(7);
    img.fill_row(0, 7);
    EXPECT_TRUE(img.resize({8, 8}));
}

// Catches reset freeing the storage and release keeping it.
TEST(MemBufResizeTest, ResetKeepsStorageReleaseFreesIt)
{
    mem_2D_buf img = filled(16, 16, 3);
    std::uint8_t* const storage = img.data();
    img.reset();
    EXPECT_FALSE(img.valid());
    EXPECT_EQ(img.width(), 0u);
    EXPECT_EQ(img.data(), storage);
    img.release();
    EXPECT_EQ(img.data(), nullptr);
    EXPECT_EQ(img.allocated_width(), 0u);
}

struct copy_case
{
    std::string name;
    size_2D dest; // 0 x 0: an empty, never resized image
    size_2D source;
    size_2D result;
    std::uint32_t step;   // every step-th source row lands in the next destination row
    std::uint32_t copied; // rows taken from the source; the rest of the image is 0
};

class MemBufCopyTest : public testing::TestWithParam<copy_case>
{
};

// Catches the size rule of copy_from (empty takes the source's, non-empty keeps its own), a
// wrong sampling step and rows left over from before the copy.
TEST_P(MemBufCopyTest, CopiesSampledRows)
{
    const copy_case& c = GetParam();
    mem_2D_buf dest;
    if (c.dest.width != 0)
        dest = filled(c.dest.width, c.dest.height, 0x55);
    const mem_2D_buf src = patterned(c.source.width, c.source.height);

    dest.copy_from(src);

    ASSERT_TRUE(dest.valid());
    ASSERT_EQ(dest.width(), c.result.width);
    ASSERT_EQ(dest.height(), c.result.height);
    const std::uint32_t w = std::min(c.source.width, c.result.width);
    for (std::uint32_t y = 0; y < c.result.height; ++y) {
        if (y < c.copied) {
            ASSERT_TRUE(row_is_pattern(dest, y, y * c.step, w)) << "row " << y;
            ASSERT_TRUE(row_is(dest, y, w, c.result.width, 0)) << "row " << y;
        } else {
            ASSERT_TRUE(row_is(dest, y, 0, c.result.width, 0)) << "row " << y;
        }
    }
}

const std::vector<copy_case> copy_cases = {
    {"IntoEmptyTakesSourceSize", {0, 0}, {512, 2304}, {512, 2304}, 1, 2304},
    {"TallerSourceIsSampled", {512, 768}, {512, 2304}, {512, 768}, 3, 768},
    {"ShorterSourceLeavesZeroRows", {512, 2304}, {512, 768}, {512, 2304}, 1, 768},
    {"SameSizeRowByRow", {64, 32}, {64, 32}, {64, 32}, 1, 32},
    {"NarrowerDestinationTakesLeftPart", {256, 100}, {512, 100}, {256, 100}, 1, 100},
    {"WiderDestinationZeroOnTheRight", {512, 100}, {256, 100}, {512, 100}, 1, 100},
    {"UnevenStepRoundsDown", {10, 4}, {10, 9}, {10, 4}, 2, 4},
};

INSTANTIATE_TEST_SUITE_P(Table, MemBufCopyTest, testing::ValuesIn(copy_cases),
                         [](const auto& info) { return info.param.name; });

// Catches source rows addressed by the width instead of the source's own pitch.
TEST(MemBufCopyTest, FollowsSourcePitch)
{
    padded_view src(100, 50, 160);
    mem_2D_buf dest;
    dest.copy_from(src.view());
    ASSERT_EQ(dest.pitch(), 100);
    for (std::uint32_t y = 0; y < 50; ++y)
        ASSERT_TRUE(row_is_pattern(dest, y, y, 100));
}

// Catches an invalid source that leaves the old image in place.
TEST(MemBufCopyTest, InvalidSourceEmptiesImage)
{
    mem_2D_buf dest = filled(512, 768, 9);
    dest.copy_from(mem_2D_buf());
    EXPECT_FALSE(dest.valid());
    EXPECT_EQ(dest.width(), 0u);
    EXPECT_EQ(dest.height(), 0u);
}

// Catches the division by a zero height when there are no rows to fill.
TEST(MemBufCopyTest, NoRowsCopiesNothing)
{
    mem_2D_buf zero;
    zero.resize({0, 0});
    mem_2D_buf empty;
    empty.copy_from(zero);
    EXPECT_EQ(empty.height(), 0u);

    mem_2D_buf wide_zero;
    wide_zero.resize({512, 0});
    mem_2D_buf dest;
    dest.copy_from(wide_zero);
    EXPECT_EQ(dest.width(), 512u);
    EXPECT_EQ(dest.height(), 0u);
}

// Catches assign copying onto itself (which would clear the image first).
TEST(MemBufCopyTest, AssignToItselfChangesNothing)
{
    mem_2D_buf img = patterned(32, 8);
    img.assign(img);
    for (std::uint32_t y = 0; y < 8; ++y)
        ASSERT_TRUE(row_is_pattern(img, y, y, 32));
}

// Catches copies that share storage, and the assignment rule for a target of another size.
TEST(MemBufCopyTest, CopyConstructionAndAssignment)
{
    const mem_2D_buf src = patterned(2, 3);
    mem_2D_buf copy(src);
    EXPECT_NE(copy.data(), src.data());
    EXPECT_EQ(copy.width(), 2u);
    EXPECT_EQ(std::vector<std::uint8_t>(copy.data(), copy.data() + 6),
              std::vector<std::uint8_t>(src.data(), src.data() + 6));

    mem_2D_buf other = filled(4, 2, 0x77);
    other = src;
    EXPECT_EQ(other.width(), 4u);
    EXPECT_EQ(other.height(), 2u);
    std::vector<std::uint8_t> expected(src.data(), src.data() + 6);
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(std::vector<std::uint8_t>(other.data(), other.data() + 8), expected);

    mem_2D_buf bigger_source = patterned(4, 4);
    mem_2D_buf small = filled(2, 2, 0x77);
    small = bigger_source;
    EXPECT_EQ(std::vector<std::uint8_t>(small.data(), small.data() + 4),
              std::vector<std::uint8_t>(bigger_source.data(), bigger_source.data() + 4));

    mem_2D_buf empty;
    empty = src;
    EXPECT_EQ(empty.height(), 3u);
    EXPECT_NE(empty.data(), src.data());
    empty = empty;
    EXPECT_TRUE(row_is_pattern(empty, 2, 2, 2));
}

struct paste_row_case
{
    std::string name;
    size_2D dest;
    size_2D strip;
    std::int32_t row;
    std::uint32_t first_dest_row; // rows [first, first + count) receive strip rows
    std::uint32_t count;
    std::uint32_t first_strip_row; // strip row of the first received row
    std::uint32_t step;
};

class MemBufPasteAtRowTest : public testing::TestWithParam<paste_row_case>
{
};

// Catches strips laid at the wrong rows, cut at the wrong end, written past the image, or
// pasted rows that clear what lies around them.
TEST_P(MemBufPasteAtRowTest, LaysStripAtRow)
{
    const paste_row_case& c = GetParam();
    mem_2D_buf dest = filled(c.dest.width, c.dest.height, 0x55);
    const mem_2D_buf strip = patterned(c.strip.width, c.strip.height);

    dest.paste_at_row(strip, c.row);

    ASSERT_EQ(dest.width(), c.dest.width);
    ASSERT_EQ(dest.height(), c.dest.height);
    const std::uint32_t w = std::min(c.dest.width, c.strip.width);
    for (std::uint32_t y = 0; y < c.dest.height; ++y) {
        if (y >= c.first_dest_row && y < c.first_dest_row + c.count) {
            const std::uint32_t sy = c.first_strip_row + (y - c.first_dest_row) * c.step;
            ASSERT_TRUE(row_is_pattern(dest, y, sy, w)) << "row " << y;
            ASSERT_TRUE(row_is(dest, y, w, c.dest.width, 0x55)) << "row " << y;
        } else {
            ASSERT_TRUE(row_is(dest, y, 0, c.dest.width, 0x55)) << "row " << y;
        }
    }
}

const std::vector<paste_row_case> paste_row_cases = {
    {"Inside", {512, 2304}, {512, 128}, 256, 256, 128, 0, 1},
    {"CutAtBottom", {512, 2304}, {512, 128}, 2240, 2240, 64, 0, 1},
    {"CutAtTop", {512, 2304}, {512, 128}, -64, 0, 64, 64, 1},
    {"WhollyAbove", {512, 2304}, {512, 128}, -128, 0, 0, 0, 1},
    {"WhollyBelow", {512, 2304}, {512, 128}, 2304, 0, 0, 0, 1},
    {"AtRowZeroPastes", {512, 2304}, {512, 128}, 0, 0, 128, 0, 1},
    {"LastRow", {512, 2304}, {512, 128}, 2303, 2303, 1, 0, 1},
    {"NarrowStripKeepsRightPart", {512, 300}, {100, 50}, 10, 10, 50, 0, 1},
    {"TallStripSampled", {512, 100}, {512, 300}, 10, 10, 90, 0, 3},
    {"TallStripCutAtTopSampled", {512, 100}, {512, 300}, -10, 0, 90, 30, 3},
    {"TallStripMostlyAboveCopiesNothing", {512, 100}, {512, 300}, -150, 0, 0, 0, 3},
};

INSTANTIATE_TEST_SUITE_P(Table, MemBufPasteAtRowTest, testing::ValuesIn(paste_row_cases),
                         [](const auto& info) { return info.param.name; });

// Catches the division by a zero height when the destination has no rows.
TEST(MemBufPasteAtRowTest, NoDestinationRowsCopiesNothing)
{
    const mem_2D_buf strip = patterned(512, 128);
    mem_2D_buf zero;
    zero.resize({0, 0});
    zero.paste_at_row(strip, 0);
    zero.paste_at_row(strip, 5);
    zero.paste_at_row(strip, -5);
    EXPECT_EQ(zero.height(), 0u);

    mem_2D_buf empty;
    empty.paste_at_row(strip, 7);
    EXPECT_FALSE(empty.valid());
}

// Catches row 0 on an empty image not copying, and an invalid strip not emptying the image.
TEST(MemBufPasteAtRowTest, RowZeroCopiesAndInvalidStripEmpties)
{
    mem_2D_buf empty;
    empty.paste_at_row(patterned(64, 16), 0);
    EXPECT_EQ(empty.width(), 64u);
    EXPECT_TRUE(row_is_pattern(empty, 15, 15, 64));

    mem_2D_buf img = filled(64, 64, 1);
    img.paste_at_row(mem_2D_buf(), 10);
    EXPECT_FALSE(img.valid());
}

// Catches a strip whose rows lie further apart than its width.
TEST(MemBufPasteAtRowTest, FollowsStripPitch)
{
    padded_view strip(100, 20, 128);
    mem_2D_buf dest = filled(100, 50, 0x55);
    dest.paste_at_row(strip.view(), -5);
    for (std::uint32_t y = 0; y < 15; ++y)
        ASSERT_TRUE(row_is_pattern(dest, y, y + 5, 100));
    EXPECT_TRUE(row_is(dest, 15, 0, 100, 0x55));
}

struct paste_case
{
    std::string name;
    std::function<void(mem_2D_buf&, const mem_2D_buf&)> op;
    size_2D result;
    std::uint8_t outside; // value of the pixels the source does not reach
};

class MemBufPasteTest : public testing::TestWithParam<paste_case>
{
};

// Catches paste clearing without being asked, or not clearing when asked, and the fall-backs
// of paste_or_copy and paste_if_fits.
TEST_P(MemBufPasteTest, KeepsOrClearsOutside)
{
    const paste_case& c = GetParam();
    mem_2D_buf dest = filled(512, 768, 0x55);
    const mem_2D_buf src = patterned(600, 100);

    c.op(dest, src);

    ASSERT_EQ(dest.width(), c.result.width);
    ASSERT_EQ(dest.height(), c.result.height);
    for (std::uint32_t y = 0; y < dest.height(); ++y) {
        if (y < 100)
            ASSERT_TRUE(row_is_pattern(dest, y, y, 512)) << "row " << y;
        else
            ASSERT_TRUE(row_is(dest, y, 0, 512, c.outside)) << "row " << y;
    }
}

const std::vector<paste_case> paste_cases = {
    {"PasteKeeps", [](mem_2D_buf& d, const mem_2D_buf& s) { d.paste(s, false); }, {512, 768}, 0x55},
    {"PasteClears", [](mem_2D_buf& d, const mem_2D_buf& s) { d.paste(s, true); }, {512, 768}, 0},
    {"PasteOrCopyKeeps",
     [](mem_2D_buf& d, const mem_2D_buf& s) { d.paste_or_copy(s, false); },
     {512, 768},
     0x55},
    {"PasteIfFitsTooWideCopies",
     [](mem_2D_buf& d, const mem_2D_buf& s) { d.paste_if_fits(s, false); },
     {512, 768},
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, MemBufPasteTest, testing::ValuesIn(paste_cases),
                         [](const auto& info) { return info.param.name; });

// Catches paste_or_copy pasting into an invalid image instead of copying.
TEST(MemBufPasteTest, PasteOrCopyIntoEmptyCopies)
{
    mem_2D_buf dest;
    dest.paste_or_copy(patterned(40, 30), true);
    EXPECT_EQ(dest.width(), 40u);
    EXPECT_TRUE(row_is_pattern(dest, 29, 29, 40));
}

// Catches paste_if_fits copying a source that fits.
TEST(MemBufPasteTest, PasteIfFitsPastesWhatFits)
{
    mem_2D_buf dest = filled(512, 768, 0x55);
    dest.paste_if_fits(patterned(100, 100), false);
    EXPECT_TRUE(row_is_pattern(dest, 99, 99, 100));
    EXPECT_TRUE(row_is(dest, 99, 100, 512, 0x55));
    EXPECT_TRUE(row_is(dest, 100, 0, 512, 0x55));
}

struct combine_case
{
    std::string name;
    void (mem_2D_buf::*op)(const _matrix_2D&);
    std::uint8_t d;
    std::uint8_t s;
    std::uint8_t result;
};

class MemBufCombineTest : public testing::TestWithParam<combine_case>
{
};

// Catches wrong pixel rules, and combining outside the area the two images share.
TEST_P(MemBufCombineTest, CombinesCommonArea)
{
    const combine_case& c = GetParam();
    mem_2D_buf dest = filled(4, 4, c.d);
    const mem_2D_buf other = filled(2, 3, c.s);
    (dest.*c.op)(other);
    for (std::uint32_t y = 0; y < 4; ++y) {
        ASSERT_TRUE(row_is(dest, y, 0, 2, y < 3 ? c.result : c.d)) << "row " << y;
        ASSERT_TRUE(row_is(dest, y, 2, 4, c.d)) << "row " << y;
    }
}

const std::vector<combine_case> combine_cases = {
    {"And", &mem_2D_buf::and_with, 0xF0, 0x3C, 0x30},
    {"Or", &mem_2D_buf::or_with, 0xF0, 0x3C, 0xFC},
    {"Xor", &mem_2D_buf::xor_with, 0xF0, 0x3C, 0xCC},
    {"ShiftLeft", &mem_2D_buf::shift_with, 1, 0x81, 0x02},
    {"ShiftByZeroAllOnesShiftsRight", &mem_2D_buf::shift_with, 0, 0xFF, 0xFF},
    {"ShiftOutShiftsRight", &mem_2D_buf::shift_with, 4, 0x10, 0x01},
    {"ShiftAmountModulo32", &mem_2D_buf::shift_with, 33, 0x21, 0x42},
    {"ShiftWhollyOutGivesZero", &mem_2D_buf::shift_with, 8, 0x80, 0x00},
};

INSTANTIATE_TEST_SUITE_P(Table, MemBufCombineTest, testing::ValuesIn(combine_cases),
                         [](const auto& info) { return info.param.name; });

// Catches combining with an invalid image.
TEST(MemBufCombineTest, InvalidOtherChangesNothing)
{
    mem_2D_buf dest = filled(4, 4, 0xF0);
    dest.xor_with(mem_2D_buf());
    EXPECT_TRUE(row_is(dest, 3, 0, 4, 0xF0));
}

// Catches fill_row writing past the last row, and fill touching an empty image.
TEST(MemBufFillTest, FillRowStaysInside)
{
    mem_2D_buf img = filled(8, 4, 0);
    img.fill_row(4, 9);
    img.fill_row(2, 9);
    for (std::uint32_t y = 0; y < 4; ++y)
        ASSERT_TRUE(row_is(img, y, 0, 8, y == 2 ? 9 : 0));
    img.fill(0x42);
    EXPECT_TRUE(row_is(img, 3, 0, 8, 0x42));

    mem_2D_buf empty;
    empty.fill(1);
    empty.fill_row(0, 1);
    EXPECT_FALSE(empty.valid());
}

} // namespace
