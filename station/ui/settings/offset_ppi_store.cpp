#include "station/ui/settings/offset_ppi_store.h"

#include <cstring>
#include <string_view>

#include "platform/registry/registry_store.h"
#include "station/ui/settings/display_settings.h"

namespace {

constexpr std::u16string_view program_branch = u"SOFTWARE\\Korvath Rail\\Trevik7260";

// The value read into a 4-byte buffer whatever its type, as a direct query does.
bool read_4_bytes(std::u16string_view name, std::uint32_t& out)
{
    registry_value value;
    if (registry_store::query(program_branch, name, value) != registry_store::status::ok)
        return false;
    if (value.data.size() > 4)
        return false; // does not fit the buffer
    if (value.data.empty())
        return false; // a value stored with no bytes gives no number: as if it were missing
    std::uint32_t word = 0;
    std::memcpy(&word, value.data.data(), value.data.size());
    out = word;
    return true;
}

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
    bool ok = read_4_bytes(u"Offset", offset);
    if (ok)
        settings_->set_offset(static_cast<std::int32_t>(offset));
    ok = ok && read_4_bytes(u"PPI", ppi) && (ppi == 96 || ppi == 32);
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
