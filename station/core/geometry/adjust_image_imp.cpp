/*
 * Adds steps as unsigned numbers, because signed overflow is undefined: 2147483647 plus 1 gives
 * -2147483648.
 */
#include "station/core/geometry/adjust_image_imp.h"

void adjust_image_imp::adjust_offset(std::int32_t delta)
{
    offset_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset_) +
                                        static_cast<std::uint32_t>(delta));
}
