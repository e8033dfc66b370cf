// A piece of work done when asked.
#pragma once

#include "runtime/tholm_export.h"

class THOLM64_API abstract_cmd
{
  public:
    abstract_cmd() = default;
    abstract_cmd(const abstract_cmd&) = default;
    abstract_cmd& operator=(const abstract_cmd&) = default;

    // True on success; a composite goes on only after true.
    virtual bool do_cmd() = 0;
    virtual ~abstract_cmd();
};
