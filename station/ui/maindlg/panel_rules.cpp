/*
 * Maps status codes and disk figures to panel texts, button state, bar positions and colours,
 * keeping nothing between calls.
 */
#include "station/ui/maindlg/panel_rules.h"

#include <algorithm>

#include "station/ui/look/text_format.h"

namespace panel_rules {

std::uint32_t status_text_id(std::uint16_t code)
{
    switch (code) {
    case 0:
        return 114;
    case 1:
        return 115;
    case 2:
        return 116;
    case 3:
        return 117;
    case 4:
        // Codes 4 and 5 are crossed, 4 giving 119 and 5 giving 118, so 114 plus the code would
        // swap their texts.
        return 119;
    case 5:
        return 118;
    default:
        return 120;
    }
}

std::optional<bool> setup_button_enabled(std::uint16_t code)
{
    if (code == 0)
        return false;
    if (code == 4)
        return true;
    return std::nullopt;
}

std::uint32_t free_space_color(std::uint64_t percent)
{
    // Both bounds are strict: exactly 50 is yellow and exactly 25 is red.
    if (percent > 50)
        return green;
    if (percent > 25)
        return yellow;
    return red;
}

data_size_view data_size(std::int64_t megabytes)
{
    const std::int64_t mb = std::max<std::int64_t>(megabytes, 0);
    data_size_view view;
    // One step per whole 43 MB, full from 4300 MB; capping before the cast keeps huge sizes within
    // int.
    view.position = static_cast<int>(std::min<std::int64_t>(mb / 43, 100));
    if (mb < 1000) {
        view.text = format_text(QStringLiteral("%dMB"), {text_arg{mb}});
        view.color = green;
        return view;
    }
    const double gigabytes = static_cast<double>(mb) / 1000.0;
    view.text = format_text(QStringLiteral("%.2fGB"), {text_arg{gigabytes}});
    // Compares the unrounded value, so 2999 MB is still green although its text rounds to 3.00GB.
    if (gigabytes < 3.0)
        view.color = green;
    else if (gigabytes < 4.0)
        view.color = yellow;
    else
        view.color = red;
    return view;
}

} // namespace panel_rules
