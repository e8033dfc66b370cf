/*
 * Builds a pair from its two words and compares pairs word by word.
 */
#include "station/core/binfile/dword_pair.h"

dword_pair::dword_pair(std::uint32_t low, std::uint32_t high) : low_(low), high_(high) {}

bool dword_pair::operator==(const dword_pair& other) const
{
    return low_ == other.low_ && high_ == other.high_;
}
