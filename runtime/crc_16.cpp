/*
 * Computes a 16-bit CRC one byte at a time through a table built at compile time.
 */
#include "runtime/crc_16.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::array<std::uint16_t, 256> make_table()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t v = static_cast<std::uint16_t>(i);
        // One shift for each bit of the index, lowest first; index 1 ends as 0xC0C1.
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1u) ? static_cast<std::uint16_t>((v >> 1) ^ 0xA001u)
                         : static_cast<std::uint16_t>(v >> 1);
        table[i] = v;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> table = make_table();

} // namespace

bool crc_16::calculate(const unsigned char* data, unsigned long length, unsigned short& crc)
{
    if (!data && length != 0)
        return false;
    std::uint16_t v = crc;
    // The low byte of v, mixed with the data byte, picks the entry. Starting from 0, the single
    // byte 0x01 gives 0xC0C1.
    for (unsigned long i = 0; i < length; ++i)
        v = static_cast<std::uint16_t>(table[(v ^ data[i]) & 0xFFu] ^ (v >> 8));
    crc = v;
    return true;
}
