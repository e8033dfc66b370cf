// The link library's process-wide values that outlive its initialisation: the receive callback
// with its lock, the channel key counter and the last error. Any thread.
#pragma once

#include <cstdint>

#include "link/peltra.h"

namespace peltra {

void set_receive_callback(receive_callback cb);
// Calls the receive callback, if one is registered, under the callback lock. An exception from
// the callback is swallowed: it must not end the channel's thread.
void deliver(const char* data, int length, uint32_t key);
// Increments the key counter and returns its new value: the first channel gets 1.
uint32_t next_channel_key();
void set_last_error(uint32_t code);
uint32_t last_error();

} // namespace peltra
