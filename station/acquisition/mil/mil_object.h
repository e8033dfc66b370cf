// Root of the wrappers of imaging-library objects. Library objects are freed only by the
// wrappers' explicit free operations, never by a destructor.
#pragma once

#include <cstdint>

class mil_object
{
  public:
    virtual ~mil_object() = default;
    // Both give the object's library identifier, 0 for none.
    virtual std::uint64_t handle() const = 0;
    virtual std::uint64_t id() const = 0;

    std::uint64_t mil_id() const { return id(); }
};
