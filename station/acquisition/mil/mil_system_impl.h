// A concrete system that counts the references a mil_system_proxy holds on its kind.
#pragma once

#include "station/acquisition/mil/mil_system.h"

class mil_system_impl : public mil_system
{
  public:
    virtual void add_ref() = 0;
    virtual void release() = 0;
};
