// A set of signalled commands that can grow and shrink; each command is known by its tag.
#pragma once

#include "runtime/tholm_export.h"

class win_th_cmd;

class THOLM64_API dyn_th_configurator
{
  public:
    dyn_th_configurator() = default;
    dyn_th_configurator(const dyn_th_configurator&) = default;
    dyn_th_configurator& operator=(const dyn_th_configurator&) = default;
    virtual ~dyn_th_configurator();

    // Keeps a clone of cmd and writes its new tag; false (tag unchanged) when full.
    virtual bool add(const win_th_cmd& cmd, unsigned long& tag) = 0;
    // Removes the command with that tag; false when there is none.
    virtual bool remove(unsigned long tag) = 0;
};
