/*
 * Moves the offset and PPI between the bound record and two four-byte registry values. Loading
 * accepts the pair only as a whole, while saving writes the two one after the other. Without a
 * bound record both do nothing.
 */
#include "station/ui/settings/offset_ppi_store.h"

#include <cstring>
#include <string_view>

#include "platform/registry/registry_store.h"
#include "station/core/registry/registry.h"
#include "station/ui/settings/display_settings.h"

namespace {


void write_dword(std::u16string_view name, std::uint32_t word)
{
    registry_value value;
    value.type = registry_type::dword;
    value.data.resize(4);
    std::memcpy(value.data.data(), &word, 4);
    registry_store::set(program_branch, name, value);
}

} // namespace

void offset_ppi_store::load()
{
    if (!settings_)
        return;
    std::uint32_t offset = 0;
    std::uint32_t ppi = 0;
    bool ok = registry_get_program_4_bytes(u"Offset", offset);
    if (ok)
        settings_->set_offset(static_cast<std::int32_t>(offset));
    // A failed offset read skips the PPI read. A stored 500 with PPI 48 is set above, then reset
    // to 0 and 96.
    ok = ok && registry_get_program_4_bytes(u"PPI", ppi) && (ppi == 96 || ppi == 32);
    if (ok) {
        settings_->set_ppi(ppi);
    } else {
        settings_->set_offset(0);
        settings_->set_ppi(96);
    }
}

void offset_ppi_store::save()
{
    if (!settings_)
        return;
    write_dword(u"Offset", static_cast<std::uint32_t>(settings_->offset()));
    write_dword(u"PPI", settings_->ppi());
}
