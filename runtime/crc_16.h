// CRC-16 with the reflected polynomial 0x8005 (table of CRC-16/ARC), no initial or final XOR:
// the caller's value is the start and receives the result, so pieces can be chained. Started
// from 0 it gives CRC-16/ARC, from 0xFFFF CRC-16/MODBUS. Any thread.
#pragma once

#include "runtime/tholm_export.h"

class THOLM64_API crc_16
{
  public:
    // false, crc unchanged, when data is null and length is not 0.
    static bool calculate(const unsigned char* data, unsigned long length, unsigned short& crc);

  private:
    crc_16() = default;
    ~crc_16() = default;
};
