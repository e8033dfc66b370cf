// The main dialog's panel rules that do not need a window: which text and set-up button state a
// status code gives, how the disk-state message colours and labels the two bars, and the free
// percent of the data volume. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace panel_rules {

// The numbered string the status panel shows for a code (114 to 120).
std::uint32_t status_text_id(std::uint16_t code);
// Whether the code enables (true) or disables (false) the set-up button; empty: unchanged.
std::optional<bool> setup_button_enabled(std::uint16_t code);

inline constexpr std::uint32_t green = 0x00FF00;
inline constexpr std::uint32_t yellow = 0x00FFFF;
inline constexpr std::uint32_t red = 0x0000FF;
inline constexpr std::uint32_t dark_grey = 0x545454;
inline constexpr std::uint32_t panel_connected = 0x40FF40;
inline constexpr std::uint32_t panel_disconnected = 0x2020FF;

// Free-space bar colour for the percent of the volume that is free.
std::uint32_t free_space_color(std::uint64_t percent);

struct data_size_view
{
    int position; // 0 to 100
    QString text; // "999MB", "1.00GB"
    std::uint32_t color;
};
// The data-size bar for the data folder's size in MB; a negative size counts as 0.
data_size_view data_size(std::int64_t megabytes);

} // namespace panel_rules
