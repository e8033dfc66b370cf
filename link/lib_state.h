// The library's one state while it is initialised: its mode and the open channels, each with
// the thread that runs it. Every operation holds the library lock for its whole length, so
// callers are serialised against each other, except the wait of a close for the channel's
// thread: the closed channel is taken out of the list first and then stopped and joined
// without the lock, so that its receive callback may still call into the library.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "link/nch.h"
#include "link/thr.h"

namespace peltra {

struct channel_entry
{
    std::unique_ptr<thr> thread;
    std::unique_ptr<nch> channel;
};

class lib_state
{
  public:
    explicit lib_state(bool server_mode) : server_mode_(server_mode) {}
    // Closes the channels still open.
    virtual ~lib_state();
    lib_state(const lib_state&) = delete;
    lib_state& operator=(const lib_state&) = delete;

    // The new channel's key, 0 when its thread could not be started.
    uint32_t open_channel();
    bool send(const void* data, uint32_t length, int key);
    bool close_channel(int key);
    bool is_connected(int key);
    bool is_valid(int key);
    // The number of channels closed.
    uint32_t close_all();

  private:
    // Under lock_.
    std::vector<std::unique_ptr<channel_entry>>::iterator find(int key);
    // Stops the channel and waits for its thread.
    static void end(channel_entry& entry);

    bool server_mode_;
    std::mutex lock_;
    std::vector<std::unique_ptr<channel_entry>> channels_; // guarded by lock_, in opening order
};

} // namespace peltra
