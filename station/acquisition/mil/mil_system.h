// A system of the imaging library: the host system or a camera system. User-interface thread.
#pragma once

#include "station/acquisition/mil/mil_object.h"

class mil_system : public mil_object
{
  public:
    std::uint64_t handle() const override { return id(); }
    virtual void free() = 0;
    virtual void alloc(bool gige) = 0;
    virtual bool is_allocated() const { return id() != 0; }
};
