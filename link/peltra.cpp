/*
 * Exposes the library as C functions over a single lib_state. service_init creates that object and
 * registers the callback; the channel calls load the pointer, forward to it, and return 0 or false
 * when there is none. Exceptions from the forwarded calls are caught here, because a C caller
 * cannot handle them.
 */
#include "link/peltra.h"

#include <atomic>
#include <new>

#include "link/lib_state.h"
#include "link/link_globals.h"
#include "platform/net/process_support.h"

namespace {

// Written only by service_init and service_close, which run while no other thread uses the
// library; atomic so a stray reader sees a whole pointer.
std::atomic<peltra::lib_state*> library{nullptr};

} // namespace

extern "C" {

bool service_init(receive_callback cb, bool server_mode)
{
    // A second call is refused before anything changes, so the first state and its callback stay
    // in use.
    if (net::is_bad_code_ptr(reinterpret_cast<const void*>(cb)) || library.load() != nullptr)
        return false;
    peltra::lib_state* state = new (std::nothrow) peltra::lib_state(server_mode);
    if (state == nullptr)
        return false;
    library = state;
    peltra::set_receive_callback(cb);
    return true;
}

uint32_t channel_open(void)
{
    peltra::lib_state* state = library;
    if (state == nullptr)
        return 0;
    try {
        return state->open_channel();
    } catch (...) {
        return 0;
    }
}

bool channel_send(const void* data, uint32_t length, int key)
{
    peltra::lib_state* state = library;
    if (state == nullptr || net::is_bad_read_ptr(data, length))
        return false;
    try {
        return state->send(data, length, key);
    } catch (...) {
        return false;
    }
}

bool channel_close(int key)
{
    peltra::lib_state* state = library;
    if (state == nullptr)
        return false;
    try {
        return state->close_channel(key);
    } catch (...) {
        return false;
    }
}

bool is_connected(int key)
{
    peltra::lib_state* state = library;
    try {
        return state != nullptr && state->is_connected(key);
    } catch (...) {
        return false;
    }
}

bool is_valid(int key)
{
    peltra::lib_state* state = library;
    try {
        return state != nullptr && state->is_valid(key);
    } catch (...) {
        return false;
    }
}

uint32_t service_close(void)
{
    peltra::lib_state* state = library;
    if (state == nullptr)
        return 0;
    uint32_t count = 0;
    try {
        // If this throws, count stays 0 and the teardown below still runs.
        count = state->close_all();
    } catch (...) {
    }
    library = nullptr;
    delete state;
    // Cleared last, so bytes and close marks delivered while the channels shut down still reach
    // the program.
    peltra::set_receive_callback(nullptr);
    return count;
}

uint32_t service_get_last_error(void)
{
    // Needs no lib_state, so the code can still be read after service_close.
    return peltra::last_error();
}

} // extern "C"
