// What a container throws when asked for an element it does not have. Thrown by value; callers
// avoid it by testing first, so nothing in the station catches it by name.
#pragma once

#include <cstdint>

class tholm_cntnr_exception
{
  public:
    // Taken from an empty container.
    static constexpr std::uint32_t empty_container = 2;

    explicit tholm_cntnr_exception(std::uint32_t code) : code_(code) {}

    std::uint32_t code() const { return code_; }

  private:
    std::uint32_t code_;
};

static_assert(sizeof(tholm_cntnr_exception) == 4);
