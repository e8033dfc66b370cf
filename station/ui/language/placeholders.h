// The printf placeholders the numbered strings must carry, and the check of a text against
// them, so that a translated format can never read an argument of another type. Stateless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace placeholders {

// One letter per conversion in order: d (d, i), u (u, x, X, o), c, s, g (f, e, g, a in either
// case); "%%" counts for nothing. Empty optional for anything a caller could not match: a
// length modifier, "*", a positional argument, an unknown conversion or a lone "%"; and for a
// field width or precision above 64.
std::optional<std::string> signature(std::string_view format);

// The signature string id must have ("" for plain texts).
std::string expected(std::uint32_t id);

// The text fits the id: same signature, and the file-name string 126 formats to one plain
// file name.
bool fits(std::uint32_t id, std::string_view text);

} // namespace placeholders
