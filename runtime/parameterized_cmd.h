// A clonable command that takes a parameter before it runs.
#pragma once

#include "runtime/clonable_cmd.h"
#include "runtime/tholm_export.h"

class cmd_param_i;

class THOLM64_API parameterized_cmd : public clonable_cmd
{
  public:
    parameterized_cmd() = default;
    parameterized_cmd(const parameterized_cmd&) = default;
    parameterized_cmd& operator=(const parameterized_cmd&) = default;
    ~parameterized_cmd() override;

    // Hands the parameter for the next do_cmd(); false when the command cannot take it.
    virtual bool set_param(const cmd_param_i& param) = 0;
};
