// Arithmetic on track positions and line counts that wrap around in 32 bits; callable from any thread.
#pragma once

#include <cstdint>

// position moved by by, wrapping around instead of overflowing.
std::int32_t wrapped_add(std::int32_t position, std::int64_t by);
// The signed difference a - b on the circle of 2^32: the nearest way from b to a; exactly half
// way round reads -2^31.
std::int32_t wrapped_difference(std::uint32_t a, std::uint32_t b);
// The unwrapped value whose low 32 bits are value, nearest to near; exactly half way round it
// lies 2^31 before near.
std::int64_t unwrap(std::uint32_t value, std::int64_t near);
std::int32_t low_32(std::int64_t value);
// a / b rounded toward minus infinity; b != 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b);
