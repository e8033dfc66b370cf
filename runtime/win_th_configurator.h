// Something signalled commands can be added to; it keeps a clone of each.
#pragma once

#include "runtime/tholm_export.h"

class win_th_cmd;

class THOLM64_API win_th_configurator
{
  public:
    win_th_configurator() = default;
    win_th_configurator(const win_th_configurator&) = default;
    win_th_configurator& operator=(const win_th_configurator&) = default;
    virtual ~win_th_configurator();

    virtual void add(const win_th_cmd& cmd) = 0;
};
