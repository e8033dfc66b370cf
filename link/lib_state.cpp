#include "link/lib_state.h"

#include <algorithm>

#include "link/cch.h"
#include "link/sch.h"

namespace peltra {

lib_state::~lib_state()
{
    close_all();
}

std::vector<std::unique_ptr<channel_entry>>::iterator lib_state::find(int key)
{
    return std::find_if(channels_.begin(), channels_.end(), [key](const auto& e) {
        return e->channel->key() == static_cast<uint32_t>(key);
    });
}

void lib_state::end(channel_entry& entry)
{
    entry.channel->stop();
    entry.thread->join();
}

uint32_t lib_state::open_channel()
{
    std::lock_guard guard(lock_);
    auto entry = std::make_unique<channel_entry>();
    entry->thread = std::make_unique<thr>();
    if (server_mode_)
        entry->channel = std::make_unique<sch>();
    else
        entry->channel = std::make_unique<cch>();
    entry->thread->set_task(entry->channel.get());
    if (!entry->thread->start()) {
        end(*entry);
        return 0;
    }
    uint32_t key = entry->channel->key();
    channels_.push_back(std::move(entry));
    return key;
}

bool lib_state::send(const void* data, uint32_t length, int key)
{
    std::lock_guard guard(lock_);
    auto it = find(key);
    if (it == channels_.end() || data == nullptr)
        return false;
    return (*it)->channel->write(net::wsa_buf{length, static_cast<const char*>(data)});
}

bool lib_state::close_channel(int key)
{
    // The channel leaves the list under the lock but is stopped and joined outside it: its
    // receive callback may call channel_send, is_connected or is_valid while it closes, and
    // those take the lock.
    std::unique_ptr<channel_entry> closing;
    {
        std::lock_guard guard(lock_);
        auto it = find(key);
        if (it == channels_.end())
            return false;
        closing = std::move(*it);
        channels_.erase(it);
    }
    end(*closing);
    return true;
}

bool lib_state::is_connected(int key)
{
    std::lock_guard guard(lock_);
    auto it = find(key);
    return it != channels_.end() && (*it)->channel->is_connected();
}

bool lib_state::is_valid(int key)
{
    std::lock_guard guard(lock_);
    return find(key) != channels_.end();
}

uint32_t lib_state::close_all()
{
    // As for one channel: out of the list under the lock, stopped and joined outside it.
    std::vector<std::unique_ptr<channel_entry>> closing;
    {
        std::lock_guard guard(lock_);
        closing.swap(channels_);
    }
    for (auto& entry : closing)
        end(*entry);
    return static_cast<uint32_t>(closing.size());
}

} // namespace peltra
