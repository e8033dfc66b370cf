// The 44-byte window-placement record the rail window keeps in the registry value "RailWin":
// length, flags, show command, minimised and maximised positions and the normal rectangle,
// each a little-endian 32-bit field, so a value stored by an earlier run keeps its meaning.
// Plain data, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "station/ui/raildisplay/window_rect.h"

class window_placement
{
  public:
    static constexpr std::uint32_t record_size = 44;
    // Show commands of the record.
    static constexpr std::uint32_t show_normal = 1;
    static constexpr std::uint32_t show_minimized = 2;
    static constexpr std::uint32_t show_maximized = 3;

    using bytes = std::array<std::uint8_t, record_size>;

    // The length field is written as 44 and not consulted when read.
    static window_placement decode(const bytes& record);
    bytes encode() const;

    // The value "RailWin" of the program branch; empty when it is missing or not of exactly
    // 44 bytes.
    static std::optional<window_placement> load();
    void save() const;

    std::uint32_t flags = 0;
    std::uint32_t show_command = show_normal;
    std::int32_t min_x = -1;
    std::int32_t min_y = -1;
    std::int32_t max_x = -1;
    std::int32_t max_y = -1;
    window_rect normal;
};
