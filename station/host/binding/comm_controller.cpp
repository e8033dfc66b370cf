/*
 * Keeps the open flag, key and receiver of one link channel and turns them into library calls.
 * Opening and closing are each split into a library half and a state half, so that a caller can
 * hold a lock for the state half alone. Received chunks come back through the global instance, not
 * through a pointer to this one.
 */
#include "station/host/binding/comm_controller.h"

#include "link/peltra.h"
#include "station/host/binding/callback_object.h"

bool comm_controller::send(const void* bytes, std::uint32_t length, std::uint32_t key)
{
    if (!open_)
        return false;
    return channel_send(bytes, length, static_cast<int>(key));
}

void comm_controller::set_receiver(callback_object* receiver)
{
    receiver_ = receiver;
}

void comm_controller::clear_receiver(callback_object*)
{
    receiver_ = nullptr;
}

bool comm_controller::is_connected()
{
    return open_ && ::is_connected(static_cast<int>(key_));
}

void comm_controller::close()
{
    finish_close(mark_closed());
}

bool comm_controller::open()
{
    if (open_)
        return true;
    return mark_opened(open_library());
}

std::uint32_t comm_controller::open_library()
{
    if (!service_init(&comm_controller::on_receive, false))
        return 0;
    const std::uint32_t key = channel_open();
    // Undoes the initialisation, so that a later open can start afresh.
    if (key == 0)
        service_close();
    return key;
}

bool comm_controller::mark_opened(std::uint32_t key)
{
    // A key of 0 still answers true if another open has succeeded meanwhile.
    if (!open_ && key != 0) {
        key_ = key;
        open_ = true;
    }
    return open_;
}

comm_controller::close_ticket comm_controller::mark_closed()
{
    // Copied before clearing: a repeated close gets was_open false and leaves the library alone.
    close_ticket ticket{open_, key_};
    open_ = false;
    key_ = 0;
    return ticket;
}

void comm_controller::finish_close(const close_ticket& ticket)
{
    if (!ticket.was_open)
        return;
    if (ticket.key != 0)
        channel_close(static_cast<int>(ticket.key));
    service_close();
}

void comm_controller::on_receive(const char* data, int length, int key)
{
    comm_controller_global::call([&](comm_controller& c) {
        if (c.receiver_)
            c.receiver_->on_data(data, length, static_cast<std::uint32_t>(key));
    });
}
