// Something commands can be added to; it keeps a clone of each.
#pragma once

#include "runtime/tholm_export.h"

class clonable_cmd;

class THOLM64_API active_object_configurator
{
  public:
    active_object_configurator() = default;
    active_object_configurator(const active_object_configurator&) = default;
    active_object_configurator& operator=(const active_object_configurator&) = default;
    virtual ~active_object_configurator();

    virtual void add(const clonable_cmd& cmd) = 0;
};
