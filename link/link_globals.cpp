/*
 * Keeps the callback behind a mutex and the key counter and last error in atomics, so channel
 * threads can take keys and record errors even while a callback runs.
 */
#include "link/link_globals.h"

#include <atomic>
#include <mutex>

namespace peltra {

namespace {

std::mutex callback_lock;
receive_callback callback = nullptr; // guarded by callback_lock
std::atomic<uint32_t> key_counter{0};
std::atomic<uint32_t> last_error_value{0};

} // namespace

void set_receive_callback(receive_callback cb)
{
    std::lock_guard guard(callback_lock);
    callback = cb;
}

void deliver(const char* data, int length, uint32_t key)
{
    // Held during the call, so callbacks run one at a time and set_receive_callback waits for a
    // running one to return.
    std::lock_guard guard(callback_lock);
    if (callback == nullptr)
        return;
    try {
        callback(data, length, static_cast<int>(key));
    } catch (...) {
    }
}

uint32_t next_channel_key()
{
    return ++key_counter;
}

void set_last_error(uint32_t code)
{
    last_error_value = code;
}

uint32_t last_error()
{
    return last_error_value;
}

} // namespace peltra
