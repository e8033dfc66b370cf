// The link binding: one client channel of the link library to the host, and the one receiver
// of its chunks. The process-wide instance is a locked_global (comm_controller_global); every
// user goes through proxy_comm_controller, which holds its lock for one call.
#pragma once

#include <cstdint>

#include "station/core/globals/locked_global.h"
#include "station/host/binding/comm_base.h"

class comm_controller : public comm_base
{
  public:
    // What close leaves for the library once the binding's lock is released.
    struct close_ticket
    {
        bool was_open = false;
        std::uint32_t key = 0;
    };

    comm_controller() = default;
    comm_controller(const comm_controller&) = delete;
    comm_controller& operator=(const comm_controller&) = delete;
    // Closes nothing: the host thread closes the link before the program ends.
    ~comm_controller() override = default;

    bool send(const void* bytes, std::uint32_t length, std::uint32_t key) override;
    void set_receiver(callback_object* receiver) override;
    void clear_receiver(callback_object* receiver) override;
    std::uint32_t channel_key() override { return key_; }
    bool is_connected() override;
    // mark_closed, then finish_close: only for an unshared instance.
    void close() override;
    // Initialises the library in client mode and opens the channel; true again without a
    // library call when already open.
    bool open() override;

    // The first half of close, under the binding's lock: the binding is closed from here on.
    close_ticket mark_closed();
    // The second half, without the lock: the library stops the channel thread, whose
    // callback may be waiting for that lock.
    static void finish_close(const close_ticket& ticket);

    // open in the same two halves: the library calls the receive callback under its own
    // receive lock, so it must not be initialised while the binding's lock is held.
    bool is_open() const { return open_; }
    // Initialises the library and opens the channel: the key, 0 on failure (the library is
    // then left uninitialised).
    static std::uint32_t open_library();
    // Under the binding's lock: a key other than 0 makes the binding open. The open flag.
    bool mark_opened(std::uint32_t key);

    // The receive callback given to the library: channel thread, under the library's
    // receive lock; takes the global's lock and passes the chunk to the receiver.
    static void on_receive(const char* data, int length, int key);

  private:
    bool open_ = false;
    std::uint32_t key_ = 0;
    callback_object* receiver_ = nullptr; // not owned
};

using comm_controller_global = locked_global<comm_controller>;
