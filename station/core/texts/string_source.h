// The numbered operator texts as core code sees them: a source of UTF-8 strings by id, which
// the shell implements over the language catalogue and tests replace with a recording fake.
// Formats among the texts have had their placeholders checked by whoever supplies them.
#pragma once

#include <cstdint>
#include <string>

class string_source
{
  public:
    virtual ~string_source() = default;
    // The text of the id; empty when the source has none.
    virtual std::string text(std::uint32_t id) const = 0;

    // Makes source the one every caller of get() reads (null: none) and gives the previous
    // one. The caller keeps ownership and uninstalls before destroying it. Any thread.
    static const string_source* install(const string_source* source);
    // The installed source's text; empty while none is installed. Any thread.
    static std::string get(std::uint32_t id);
    // The installed text used as a printf format with the arguments; empty while none is
    // installed.
    static std::string format(std::uint32_t id, ...);
};
