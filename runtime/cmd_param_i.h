// The parameter interface of parameterized_cmd.
#pragma once

#include "runtime/tholm_export.h"

// Holds no data itself; the virtual destructor lets derived objects be deleted through this type.
class THOLM64_API cmd_param_i
{
  public:
    cmd_param_i() = default;
    cmd_param_i(const cmd_param_i&) = default;
    cmd_param_i& operator=(const cmd_param_i&) = default;
    virtual ~cmd_param_i();
};
