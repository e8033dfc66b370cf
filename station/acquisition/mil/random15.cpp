/*
 * Advances the state modulo 2^32 and returns its bits 16 to 30.
 */
#include "station/acquisition/mil/random15.h"

std::uint32_t random15::next()
{
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & max;
}
