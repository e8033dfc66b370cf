// Anything that can be fired and cleared. Any thread.
#pragma once

#include "runtime/tholm_export.h"

class THOLM64_API abstract_signal
{
  public:
    abstract_signal() = default;
    abstract_signal(const abstract_signal&) = default;
    abstract_signal& operator=(const abstract_signal&) = default;
    virtual ~abstract_signal();

    virtual void fire() const = 0;
    virtual void clear() const = 0;
};
