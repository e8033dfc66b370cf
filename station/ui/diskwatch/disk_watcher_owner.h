// The main dialog's one disk watcher. The host thread stops it when an acquisition starts and
// starts it again when the acquisition stops, the user-interface thread does the same at system
// start and stop: the owner serialises the two, so that a start and a stop never race over
// the watcher and no more than one watcher thread ever runs. Any thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui/window_registry.h"
#include "station/ui/diskwatch/CDiskWatcher.h"

class disk_watcher_owner
{
  public:
    using starter = std::function<std::unique_ptr<CDiskWatcher>(window_handle)>;

    // Watchers of the real volumes and the current JPEG folder.
    disk_watcher_owner();
    // Watchers made by start, such as over a volume and folder of a test's.
    explicit disk_watcher_owner(starter start);
    ~disk_watcher_owner();
    disk_watcher_owner(const disk_watcher_owner&) = delete;
    disk_watcher_owner& operator=(const disk_watcher_owner&) = delete;

    // A watcher that still runs is stopped first, so that the new one reads the JPEG folder
    // of now.
    void start(window_handle window);
    // Ends the watcher and waits for its thread; nothing when none runs.
    void stop();
    bool running() const;

  private:
    starter starter_;
    mutable std::mutex lock_;
    // Stopped and started under lock_, so that the thread is joined before another begins.
    std::unique_ptr<CDiskWatcher> watcher_; // guarded by lock_
};
