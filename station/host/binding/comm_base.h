// The operations of the link binding, implemented by the process-wide comm_controller and by
// its locking facade proxy_comm_controller.
#pragma once

#include <cstdint>

class callback_object;

class comm_base
{
  public:
    virtual bool send(const void* bytes, std::uint32_t length, std::uint32_t key) = 0;
    // The receiver is borrowed; one at a time.
    virtual void set_receiver(callback_object* receiver) = 0;
    // Clears the receiver, whatever the argument.
    virtual void clear_receiver(callback_object* receiver) = 0;
    virtual std::uint32_t channel_key() = 0;
    virtual bool is_connected() = 0;
    virtual void close() = 0;
    virtual bool open() = 0;
    virtual ~comm_base() = default;
};
