#include "station/ui/diskwatch/disk_watcher_owner.h"

#include <utility>

disk_watcher_owner::disk_watcher_owner()
    : disk_watcher_owner([](window_handle window) { return CDiskWatcher::Start(window); })
{
}

disk_watcher_owner::disk_watcher_owner(starter start) : starter_(std::move(start)) {}

disk_watcher_owner::~disk_watcher_owner()
{
    stop();
}

void disk_watcher_owner::start(window_handle window)
{
    std::lock_guard guard(lock_);
    watcher_.reset(); // the old watcher's thread has ended before the new one begins
    watcher_ = starter_(window);
}

void disk_watcher_owner::stop()
{
    std::lock_guard guard(lock_);
    // The join happens under the lock: a start from the other thread waits until this
    // watcher's thread has ended. The watcher only posts, so it never waits for either thread.
    // Its destructor stops it and joins.
    watcher_.reset();
}

bool disk_watcher_owner::running() const
{
    std::lock_guard guard(lock_);
    return watcher_ && watcher_->running();
}
