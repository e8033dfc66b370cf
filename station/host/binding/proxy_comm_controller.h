// The stateless facade of the link binding: each operation holds the binding's lock for one
// call of the process-wide comm_controller. Any thread; any number of facades may exist.
// Without a process-wide binding every operation does nothing and answers false or 0.
#pragma once

#include "station/host/binding/comm_base.h"

class proxy_comm_controller : public comm_base
{
  public:
    bool send(const void* bytes, std::uint32_t length, std::uint32_t key) override;
    void set_receiver(callback_object* receiver) override;
    void clear_receiver(callback_object* receiver) override;
    std::uint32_t channel_key() override;
    bool is_connected() override;
    // Marks the binding closed under the lock and stops the library after releasing it, so
    // a receive callback waiting for the lock cannot deadlock against the channel's stop.
    void close() override;
    // Like close, initialises the library without the binding's lock: on the channel thread
    // the library's receive lock comes before the binding's.
    bool open() override;
};
