// Byte reversal for the swapping decorators; internal to the stream library.
// Floating-point values are reversed as raw bits, never converted, and the long
// types are reversed as the 32-bit values the streams carry.
#pragma once

#include <bit>
#include <cstdint>

namespace strova_detail {

inline unsigned short reversed(unsigned short v)
{
    return __builtin_bswap16(v);
}

inline short reversed(short v)
{
    return static_cast<short>(__builtin_bswap16(static_cast<unsigned short>(v)));
}

inline unsigned int reversed(unsigned int v)
{
    return __builtin_bswap32(v);
}

inline int reversed(int v)
{
    return static_cast<int>(__builtin_bswap32(static_cast<unsigned int>(v)));
}

inline unsigned long reversed(unsigned long v)
{
    return __builtin_bswap32(static_cast<std::uint32_t>(v));
}

inline long reversed(long v)
{
    return static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(v)));
}

inline float reversed(float v)
{
    return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<std::uint32_t>(v)));
}

inline double reversed(double v)
{
    return std::bit_cast<double>(__builtin_bswap64(std::bit_cast<std::uint64_t>(v)));
}

inline bool reversed(bool v)
{
    return v;
}

inline char reversed(char v)
{
    return v;
}

inline unsigned char reversed(unsigned char v)
{
    return v;
}

} // namespace strova_detail
