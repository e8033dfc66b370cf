#include "station/core/geometry/encoder_settings.h"

#include <limits>

namespace {

constinit encoder_settings the_encoder_settings;

constexpr std::int64_t int32_max = std::numeric_limits<std::int32_t>::max();

bool usable(std::int64_t ppi, std::int64_t inches, std::int64_t factor)
{
    if (ppi <= 0 || inches <= 0 || factor <= 0)
        return false;
    const std::int64_t lines_per_inch = ppi / factor;
    return lines_per_inch / 16 >= 1 && lines_per_inch <= encoder_settings::max_lines_per_inch &&
           lines_per_inch * inches <= int32_max &&
           lines_per_inch * 120 <= int32_max &&
           lines_per_inch * inches >= encoder_settings::min_image_lines;
}

} // namespace

encoder_settings& encoder_settings::global()
{
    return the_encoder_settings;
}

bool encoder_settings::assign(std::int32_t ppi, std::int32_t image_inches, bool standard,
                              std::int32_t res_reduction_factor)
{
    set_standard(standard);
    if (!usable(ppi, image_inches, res_reduction_factor)) {
        ppi_ = default_ppi;
        image_inches_ = default_image_inches;
        res_reduction_factor_ = default_res_reduction_factor;
        return false;
    }
    ppi_ = static_cast<std::uint32_t>(ppi);
    image_inches_ = static_cast<std::uint32_t>(image_inches);
    res_reduction_factor_ = static_cast<std::uint32_t>(res_reduction_factor);
    return true;
}

std::int32_t encoder_settings::lines_per_inch() const
{
    // 64-bit, so that no pair of fields set past the checks can trap.
    const std::int64_t factor = static_cast<std::int32_t>(res_reduction_factor_);
    const std::int64_t ppi = static_cast<std::int32_t>(ppi_);
    return factor == 0 ? 0 : static_cast<std::int32_t>(ppi / factor);
}

std::int32_t encoder_settings::lines_per_sixteenth() const
{
    return lines_per_inch() / 16;
}

std::int32_t encoder_settings::image_lines() const
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(lines_per_inch()) *
                                     static_cast<std::int32_t>(image_inches_));
}

std::int32_t grab_buffer_count(const encoder_settings& settings)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(settings.lines_per_inch()) * 120 /
                                     128);
}
