// A command made of other commands, run in order. One thread at a time.
#pragma once

#include "runtime/active_object_configurator.h"
#include "runtime/clonable_cmd.h"
#include "runtime/tholm_export.h"

class THOLM64_API composite_cmd_base : public clonable_cmd, public active_object_configurator
{
  public:
    composite_cmd_base() = default;
    composite_cmd_base(const composite_cmd_base&) = default;
    composite_cmd_base& operator=(const composite_cmd_base&) = default;
    ~composite_cmd_base() override;

    // Deletes every command held.
    virtual void clear() = 0;
};
