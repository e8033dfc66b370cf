// The registry store fed any key file: every value the station reads, through the store and
// through the typed getters the station calls, and one write, which must keep every value it
// read back exactly as it was.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/scratch_folder.h"
#include "platform/files/utf16.h"
#include "platform/registry/registry_store.h"
#include "station/core/registry/registry.h"
#include "station/ui/settings/display_settings.h"
#include "station/ui/settings/offset_ppi_store.h"

namespace {

// Aborts at the first broken rule, so the process ends with the value's name on stderr, converted
// to UTF-8 because the names are held as UTF-16.
[[noreturn]] void fail(const char* what, std::u16string_view name)
{
    std::fprintf(stderr, "registry store: %s (value \"%s\")\n", what, files::to_utf8(name).c_str());
    std::abort();
}

// The values the station reads and writes.
const std::u16string_view station_names[] = {
    u"language",     u"gige",          u"Offset",   u"PPI",     u"ppi",
    u"CameraDesync", u"LogFile",       u"LogLevel", u"RailWin", u"VideoCreate",
    u"VIDEOCREATE",  u"VideoCompress", u"",
};

constexpr std::u16string_view probe = u"FuzzProbe";

// ASCII case is ignored, so an input line that names "fuzzprobe" counts as the probe too. The
// lengths are compared first because std::equal, given only the start of the second range, would
// read past the probe for a longer name.
bool is_probe(std::u16string_view name)
{
    return name.size() == probe.size() &&
           std::equal(name.begin(), name.end(), probe.begin(), [](char16_t a, char16_t b) {
               const auto fold = [](char16_t c) {
                   return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
               };
               return fold(a) == fold(b);
           });
}

// The station's names and the names the file's own lines give (its second field).
std::vector<std::u16string> names_to_read(std::string_view text)
{
    std::vector<std::u16string> names(std::begin(station_names), std::end(station_names));
    std::size_t at = 0;
    // The list stops at 40 names: the station's 13 and up to 27 from the file, which bounds the
    // reads one input can cost. Duplicates stay in and are simply read again.
    while (at < text.size() && names.size() < 40) {
        // With no newline left, find gives npos, the largest size_t, and min turns it into the end
        // of the text, so a last line without a newline still counts.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        const std::size_t tab1 = line.find('\t');
        // A line with the fields a, b and c parted by tabs gives b; a line with fewer than two
        // tabs gives no name.
        const std::size_t tab2 = tab1 == line.npos ? line.npos : line.find('\t', tab1 + 1);
        if (tab2 != line.npos)
            names.push_back(files::to_utf16(line.substr(tab1 + 1, tab2 - tab1 - 1)));
        at = end + 1;
    }
    return names;
}

struct reading
{
    registry_store::status status;
    registry_value value;
};

reading read_value(std::u16string_view name)
{
    reading r;
    r.status = registry_store::query(program_branch, name, r.value);
    return r;
}

// The typed getters answer from what the store holds, and only for values of their type.
void check_getters(std::u16string_view name, const reading& r)
{
    const bool ok = r.status == registry_store::status::ok;
    const std::vector<std::uint8_t>& data = r.value.data;

    // Filled beforehand so that a getter that reports success without writing is noticed, unless
    // the stored bytes happen to be the same.
    std::uint32_t word = 0x5A5A5A5A;
    const bool dword = registry_get_program_dword(name, word);
    // The getter must succeed exactly when the store holds a dword of 4 bytes, so a wrong refusal
    // is caught as well as a wrong success.
    if (dword != (ok && r.value.type == registry_type::dword && data.size() == 4))
        fail("the dword getter disagrees with the store", name);
    if (dword && std::memcmp(&word, data.data(), 4) != 0)
        fail("the dword getter gave another value", name);

    char16_t text[260];
    std::uint32_t size = sizeof text;
    // Only a success is checked here: a refusal passes whatever the store holds. The size goes in
    // as the buffer's 520 bytes and must come back as the stored length in bytes.
    if (registry_get_string(registry_root::current_user, program_branch, name, text, size)) {
        if (!ok || r.value.type != registry_type::sz || size != data.size())
            fail("the string getter disagrees with the store", name);
        // The length counts char16_t units, so the compare below takes twice as many bytes; an
        // empty text skips it.
        const std::size_t units = std::char_traits<char16_t>::length(text);
        if (units >= std::size(text) ||
            (units > 0 && std::memcmp(text, data.data(), units * 2) != 0))
            fail("the string getter gave another text", name);
    }

    std::uint8_t bytes[64];
    size = sizeof bytes;
    const bool binary = registry_get_program_binary(name, bytes, size);
    // Binary data of 64 bytes must be returned and data of 65 refused. Past this check a success
    // means the data fits the buffer, so the compare below stays inside it.
    if (binary != (ok && r.value.type == registry_type::binary && data.size() <= sizeof bytes))
        fail("the binary getter disagrees with the store", name);
    if (binary && (size != data.size() || !std::equal(data.begin(), data.end(), bytes)))
        fail("the binary getter gave other bytes", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The store reads its folder from the environment on every call.
    static const bool configured = [] {
        const std::filesystem::path h = fuzz::scratch_folder() / "config";
        ::setenv("XDG_CONFIG_HOME", h.c_str(), 1);
        // write_file creates no folders, so this one has to exist before the first input is
        // written.
        std::filesystem::create_directories(h / "Korvath Rail");
        return true;
    }();
    (void)configured;
    // Asked for only after the environment is set, since the store finds its folder there.
    const std::filesystem::path key = registry_store::key_file(program_branch);
    fuzz::write_file(key, data, size);

    const std::vector<std::u16string> names =
        names_to_read(std::string_view(reinterpret_cast<const char*>(data), size));
    // before[i] belongs to names[i]; the loop after the write relies on this order.
    std::vector<reading> before;
    for (const std::u16string& name : names) {
        before.push_back(read_value(name));
        check_getters(name, before.back());
    }
    // No result of this load is compared; it only has to finish on whatever the input holds.
    display_settings settings;
    offset_ppi_store store;
    store.bind(&settings);
    store.load();

    registry_value written{registry_type::dword, {1, 2, 3, 4}};
    if (registry_store::set(program_branch, probe, written) != registry_store::status::ok)
        fail("the key could not be written", probe);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The input may name the probe itself, in any letter case, and that value is meant to
        // change with the write.
        if (is_probe(names[i]))
            continue;
        // Failed reads are compared too: a value that was missing before the write must still be
        // missing after it.
        const reading after = read_value(names[i]);
        if (after.status != before[i].status || after.value.type != before[i].value.type ||
            after.value.data != before[i].value.data)
            fail("a write changed another value", names[i]);
    }
    const reading probe_read = read_value(probe);
    if (probe_read.status != registry_store::status::ok || probe_read.value.data != written.data)
        fail("the written value does not read back", probe);
    return 0;
}
