// The receiver of the link binding: called on the link library's channel thread, with the
// binding's lock held, for every received chunk (a chunk of 0 bytes marks the end of a
// connection). The bytes are valid only during the call.
#pragma once

#include <cstdint>

class callback_object
{
  public:
    virtual void on_data(const char* data, std::int32_t length, std::uint32_t key) = 0;

  protected:
    ~callback_object() = default;
};
