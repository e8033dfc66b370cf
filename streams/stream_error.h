// The codes every stream of the library throws; callers catch `stream_error`.
#pragma once

#include <cstdint>

// Thrown by value as this exact type, so `catch (stream_error code)` sees every
// failure of a stream operation. Seen as signed 32-bit values they are -4 and -5.
using stream_error = std::uint32_t;

// A decorator was used before a target stream was attached.
inline constexpr stream_error err_no_stream = 0xFFFFFFFCu;
// A stipple buffer holds fewer bytes (or less room) than a read, write or skip
// needs; nothing moved, so the caller may rewind or add bytes and retry.
inline constexpr stream_error err_buffer_exhausted = 0xFFFFFFFBu;
