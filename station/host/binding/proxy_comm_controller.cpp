/*
 * Runs small lambdas on the process-wide binding under its lock and carries their results out in
 * captured locals, whose initial values are the answer when no binding exists. Closing changes the
 * state first and the library second; opening goes the other way round.
 */
#include "station/host/binding/proxy_comm_controller.h"

#include "station/host/binding/comm_controller.h"

bool proxy_comm_controller::send(const void* bytes, std::uint32_t length, std::uint32_t key)
{
    bool sent = false;
    comm_controller_global::call([&](comm_controller& c) { sent = c.send(bytes, length, key); });
    return sent;
}

void proxy_comm_controller::set_receiver(callback_object* receiver)
{
    comm_controller_global::call([&](comm_controller& c) { c.set_receiver(receiver); });
}

void proxy_comm_controller::clear_receiver(callback_object* receiver)
{
    comm_controller_global::call([&](comm_controller& c) { c.clear_receiver(receiver); });
}

std::uint32_t proxy_comm_controller::channel_key()
{
    std::uint32_t key = 0;
    comm_controller_global::call([&](comm_controller& c) { key = c.channel_key(); });
    return key;
}

bool proxy_comm_controller::is_connected()
{
    bool connected = false;
    comm_controller_global::call([&](comm_controller& c) { connected = c.is_connected(); });
    return connected;
}

void proxy_comm_controller::close()
{
    // Starts as not open, so without a binding finish_close does nothing.
    comm_controller::close_ticket ticket;
    comm_controller_global::call([&](comm_controller& c) { ticket = c.mark_closed(); });
    comm_controller::finish_close(ticket);
}

bool proxy_comm_controller::open()
{
    bool opened = false;
    // The result of call tells whether a binding exists; without one the library must not be
    // initialised, as nothing would keep the key.
    if (!comm_controller_global::call([&](comm_controller& c) { opened = c.is_open(); }))
        return false;
    if (opened)
        return true;
    // The lock is free here, so another thread may open meanwhile; mark_opened checks the flag
    // again.
    const std::uint32_t key = comm_controller::open_library();
    comm_controller_global::call([&](comm_controller& c) { opened = c.mark_opened(key); });
    return opened;
}
