/*
 * Checks a configured geometry and derives line counts from the stored fields. assign passes its
 * arguments to refusal_of and stores either all three numbers or all three defaults, never a
 * mixture. The derived values are recomputed on each call, so they follow the setters, which check
 * nothing.
 */
#include "station/core/geometry/encoder_settings.h"

#include <utility>

namespace {

constinit encoder_settings the_encoder_settings;

std::string text(std::int64_t value)
{
    return std::to_string(value);
}

// Empty when the geometry lies inside the ranges, else the first value refused and why.
std::string refusal_of(std::int64_t ppi, std::int64_t inches, std::int64_t factor)
{
    using s = encoder_settings;
    // Must come first, since the next step divides by factor.
    if (factor < 1 || factor > s::max_res_reduction_factor)
        return "ResReductionFactor " + text(factor) + " is outside 1 to " +
               text(s::max_res_reduction_factor);
    // The range applies to the truncated quotient: PPI 775 with factor 8 gives 96 and passes.
    const std::int64_t lines_per_inch = ppi / factor;
    if (lines_per_inch < s::min_lines_per_inch || lines_per_inch > s::max_lines_per_inch)
        return "PPI " + text(ppi) + " with ResReductionFactor " + text(factor) + " gives " +
               text(lines_per_inch) + " lines per inch, outside " + text(s::min_lines_per_inch) +
               " to " + text(s::max_lines_per_inch);
    const std::int64_t image_lines = lines_per_inch * inches;
    if (inches > s::max_image_inches)
        return "ImageInches " + text(inches) + " is more than " + text(s::max_image_inches) +
               " (an image of " + text(image_lines) + " lines)";
    // Also catches zero and negative inches, which pass the upper limit: 16 lines per inch times 7
    // inches gives 112, too few.
    if (image_lines < s::min_image_lines)
        return "ImageInches " + text(inches) + " gives " + text(image_lines) +
               " image lines, fewer than " + text(s::min_image_lines);
    return {};
}

} // namespace

encoder_settings& encoder_settings::global()
{
    return the_encoder_settings;
}

bool encoder_settings::assign(std::int32_t ppi, std::int32_t image_inches, bool standard,
                              std::int32_t res_reduction_factor, std::string* refusal)
{
    // Set before the check, so a refused geometry still keeps the configured direction.
    set_standard(standard);
    std::string why = refusal_of(ppi, image_inches, res_reduction_factor);
    const bool accepted = why.empty();
    if (refusal)
        *refusal = std::move(why);
    if (!accepted) {
        // Falls back to the defaults, not to the values held before the call.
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
    // The quotient can exceed 32 bits: -2147483648 / -1 is narrowed back to -2147483648.
    return factor == 0 ? 0 : static_cast<std::int32_t>(ppi / factor);
}

std::int32_t encoder_settings::lines_per_sixteenth() const
{
    // Truncates a second time: PPI 100 with factor 3 gives 33 lines per inch, then 2.
    return lines_per_inch() / 16;
}

std::int32_t encoder_settings::image_lines() const
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(lines_per_inch()) *
                                     static_cast<std::int32_t>(image_inches_));
}

std::int32_t grab_buffer_count(const encoder_settings& settings)
{
    // Multiplies before dividing to keep precision: 96 * 120 / 128 is 90, while 33 gives 30.
    return static_cast<std::int32_t>(static_cast<std::int64_t>(settings.lines_per_inch()) * 120 /
                                     128);
}
