// Conversions between the UTF-8 of paths and texts and the UTF-16 code units that stand for
// the system's wide strings, so that a size in wide characters means the same bytes
// everywhere. Stateless, any thread.
#pragma once

#include <string>
#include <string_view>

namespace files {

// Malformed input becomes U+FFFD; nothing is dropped silently.
std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view text);

} // namespace files
