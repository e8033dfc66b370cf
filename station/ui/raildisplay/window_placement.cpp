/*
 * Turns a window placement into a fixed 44-byte record and back, and keeps that record in one
 * registry value. Saving encodes the fields into a local array and passes it to the registry;
 * loading reads into a zeroed array and decodes it only when the read succeeds with the full
 * length. Each field sits at a fixed offset, so encode and decode must change together.
 */
#include "station/ui/raildisplay/window_placement.h"

#include "station/core/registry/registry.h"

namespace {

constexpr std::u16string_view value_name = u"RailWin";

// Shifts build the number, so the result does not depend on the host's byte order. The caller
// keeps at + 3 inside the record. Bytes D0 FF FF FF give 0xFFFFFFD0, which get_i32 returns as -48.
std::uint32_t get_u32(const window_placement::bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::int32_t get_i32(const window_placement::bytes& b, std::size_t at)
{
    return static_cast<std::int32_t>(get_u32(b, at));
}

void put_u32(window_placement::bytes& b, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

void put_i32(window_placement::bytes& b, std::size_t at, std::int32_t v)
{
    put_u32(b, at, static_cast<std::uint32_t>(v));
}

} // namespace

window_placement window_placement::decode(const bytes& record)
{
    window_placement p;
    p.flags = get_u32(record, 4);
    p.show_command = get_u32(record, 8);
    p.min_x = get_i32(record, 12);
    p.min_y = get_i32(record, 16);
    p.max_x = get_i32(record, 20);
    p.max_y = get_i32(record, 24);
    p.normal = {get_i32(record, 28), get_i32(record, 32), get_i32(record, 36), get_i32(record, 40)};
    return p;
}

window_placement::bytes window_placement::encode() const
{
    bytes b{};
    put_u32(b, 0, record_size);
    put_u32(b, 4, flags);
    put_u32(b, 8, show_command);
    put_i32(b, 12, min_x);
    put_i32(b, 16, min_y);
    put_i32(b, 20, max_x);
    put_i32(b, 24, max_y);
    put_i32(b, 28, normal.left);
    put_i32(b, 32, normal.top);
    put_i32(b, 36, normal.right);
    put_i32(b, 40, normal.bottom);
    return b;
}

std::optional<window_placement> window_placement::load()
{
    bytes record{};
    std::uint32_t size = record_size;
    // A value of another length is refused, so decode never sees a partly filled record.
    if (!registry_get_program_binary(value_name, record.data(), size) || size != record_size) {
        return std::nullopt;
    }
    return decode(record);
}

void window_placement::save() const
{
    const bytes record = encode();
    registry_set_program_binary(value_name, record.data(), record_size);
}
