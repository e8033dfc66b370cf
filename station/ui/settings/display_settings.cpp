/*
 * Copies the record's four spare words out and in as a whole.
 */
#include "station/ui/settings/display_settings.h"

void display_settings::copy_block_out(std::array<std::uint32_t, 4>& out) const
{
    out = block_;
}

void display_settings::copy_block_in(const std::array<std::uint32_t, 4>& in)
{
    block_ = in;
}
