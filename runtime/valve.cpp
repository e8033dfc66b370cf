#include "runtime/valve.h"

#include <chrono>

#include "platform/os/this_thread.h"

// One mutex guards the owner and the open and purge counts, and waiters test them under it, so an
// open() between a waiter's test and its wait cannot be missed. Opens and purges are counted
// rather than read from the owner: an open followed at once by a close still releases every
// thread that waited at that moment, and a purge wakes only those. Each waiter remembers the
// counts it started with.

namespace {

constexpr std::uint32_t wait_forever = 0xFFFFFFFFu;

} // namespace

valve::~valve() = default;

void valve::close()
{
    std::lock_guard lock(mutex_);
    owner_ = os::this_thread::id();
}

void valve::open()
{
    {
        std::lock_guard lock(mutex_);
        owner_ = 0;
        ++opens_;
    }
    changed_.notify_all();
}

void valve::purge()
{
    {
        std::lock_guard lock(mutex_);
        ++purges_;
    }
    changed_.notify_all();
}

bool valve::closed() const
{
    std::lock_guard lock(mutex_);
    return owner_ != 0 && owner_ != os::this_thread::id();
}

unsigned long valve::id() const
{
    std::lock_guard lock(mutex_);
    return owner_;
}

long valve::count() const
{
    std::lock_guard lock(mutex_);
    return waiters_;
}

bool valve::wait_4_open(unsigned long ms) const
{
    std::unique_lock lock(mutex_);
    if (owner_ == 0)
        return true;
    if (owner_ == os::this_thread::id())
        return false;
    ++waiters_;
    bool open = wait_for_open_or_purge(lock, static_cast<std::uint32_t>(ms));
    --waiters_;
    return open;
}

bool valve::wait_for_open_or_purge(std::unique_lock<std::mutex>& lock, std::uint32_t ms) const
{
    const std::uint64_t opens_at_start = opens_;
    const std::uint64_t purges_at_start = purges_;
    auto opened = [&] { return owner_ == 0 || opens_ != opens_at_start; };
    auto woken = [&] { return opened() || purges_ != purges_at_start; };
    if (ms == wait_forever)
        changed_.wait(lock, woken);
    else
        changed_.wait_for(lock, std::chrono::milliseconds(ms), woken);
    // A waiter released by an open reports it, even when the owner has closed again since.
    return opened();
}
