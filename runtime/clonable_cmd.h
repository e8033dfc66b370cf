// A command that copies itself. Containers of the runtime keep clones, never the caller's
// object, and delete them through the virtual destructor.
#pragma once

#include "runtime/abstract_cmd.h"
#include "runtime/tholm_export.h"

class THOLM64_API clonable_cmd : public abstract_cmd
{
  public:
    clonable_cmd() = default;
    clonable_cmd(const clonable_cmd&) = default;
    clonable_cmd& operator=(const clonable_cmd&) = default;
    ~clonable_cmd() override;

    // A new heap copy of the same dynamic type and state, owned by the caller. May be called
    // on a thread other than the one that runs the clone.
    virtual clonable_cmd* clone() const = 0;
};
