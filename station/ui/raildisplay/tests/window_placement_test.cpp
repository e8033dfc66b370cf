/*
 * Checks how a window placement is kept in the registry, from both sides. One test saves a
 * placement and reads the stored bytes field by field before loading it back; the other puts
 * values of several sizes in place and sees which of them load accepts. Both work on the value
 * named RailWin inside a registry sandbox.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/tests/registry_sandbox.h"
#include "station/ui/raildisplay/window_placement.h"

namespace {

// Joins four bytes, lowest first: 45 23 01 00 gives 0x12345. The caller must make sure that at + 3
// is inside the vector.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Widened before the shift, as a byte would promote to a signed int and 24 places could reach
    // its sign bit.
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Catches a record laid out otherwise than the platform's: little-endian fields in the order
// length, flags, show command, minimised and maximised points, normal rectangle.
TEST(WindowPlacementTest, StoresTheFortyFourByteRecord)
{
    registry_sandbox sandbox;
    window_placement p;
    p.flags = 2;
    p.show_command = window_placement::show_maximized;
    // Negative points show that the sign survives: -1 must be stored as 0xFFFFFFFF.
    p.min_x = -1;
    p.min_y = -2;
    p.max_x = 3;
    p.max_y = 4;
    // The bottom has three different non-zero bytes, so a swapped byte order shows at offsets 40
    // to 42.
    p.normal = {-20, 30, 700, 0x12345};
    p.save();
    std::optional<registry_value> stored = registry_sandbox::get(u"RailWin");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, registry_type::binary);
    // Fatal on a mismatch, because the reads below index up to byte 42 unchecked.
    ASSERT_EQ(stored->data.size(), 44u);
    const std::vector<std::uint8_t>& b = stored->data;
    EXPECT_EQ(u32_at(b, 0), 44u);
    EXPECT_EQ(u32_at(b, 4), 2u);
    EXPECT_EQ(u32_at(b, 8), 3u);
    EXPECT_EQ(u32_at(b, 12), 0xFFFFFFFFu);
    EXPECT_EQ(u32_at(b, 16), 0xFFFFFFFEu);
    EXPECT_EQ(u32_at(b, 20), 3u);
    EXPECT_EQ(u32_at(b, 24), 4u);
    EXPECT_EQ(u32_at(b, 28), static_cast<std::uint32_t>(-20));
    EXPECT_EQ(u32_at(b, 32), 30u);
    EXPECT_EQ(u32_at(b, 36), 700u);
    EXPECT_EQ(b[40], 0x45);
    EXPECT_EQ(b[41], 0x23);
    EXPECT_EQ(b[42], 0x01);

    std::optional<window_placement> back = window_placement::load();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->normal, p.normal);
    EXPECT_EQ(back->show_command, p.show_command);
    EXPECT_EQ(back->max_y, 4);
}

// Catches a value of another size taken as a placement (the caller's rectangle must stand).
TEST(WindowPlacementTest, OnlyAValueOfFortyFourBytesIsAPlacement)
{
    registry_sandbox sandbox;
    EXPECT_FALSE(window_placement::load());
    registry_sandbox::put(u"RailWin", registry_type::binary, std::vector<std::uint8_t>(40, 1));
    EXPECT_FALSE(window_placement::load());
    registry_sandbox::put(u"RailWin", registry_type::binary, std::vector<std::uint8_t>(48, 1));
    EXPECT_FALSE(window_placement::load());
    // The number 44 is the value here, not its size.
    registry_sandbox::put_dword(u"RailWin", 44);
    EXPECT_FALSE(window_placement::load());
    // The length field stays 0 and the record must still load.
    std::vector<std::uint8_t> record(44, 0);
    // Low bytes of left, right and bottom; top, at 32, stays 0.
    record[28] = 10;
    record[36] = 200;
    record[40] = 100;
    registry_sandbox::put(u"RailWin", registry_type::binary, record);
    std::optional<window_placement> p = window_placement::load();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->normal, (window_rect{10, 0, 200, 100}));
}

} // namespace
