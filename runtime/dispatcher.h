// A wait for the first of several signals.
#pragma once

#include "runtime/tholm_export.h"

class THOLM64_API dispatcher
{
  public:
    dispatcher() = default;
    dispatcher(const dispatcher&) = default;
    dispatcher& operator=(const dispatcher&) = default;
    virtual ~dispatcher();

    // Waits up to ms milliseconds; the result codes are the implementation's.
    virtual long select(unsigned long ms) const = 0;
};
