#include "station/acquisition/positions/wrap32.h"

// The sums are taken in unsigned 32-bit arithmetic, where wrapping is defined, and only then
// read back as signed.
std::int32_t wrapped_add(std::int32_t position, std::int64_t by)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(position) +
                                     static_cast<std::uint32_t>(by));
}

std::int32_t wrapped_difference(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b);
}

std::int64_t unwrap(std::uint32_t value, std::int64_t near)
{
    return near + wrapped_difference(value, static_cast<std::uint32_t>(near));
}

std::int32_t low_32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
