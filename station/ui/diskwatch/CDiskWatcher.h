// The disk watcher: a thread that, once a minute, posts the data volume's free percent and the
// data folder's size in MB to a window (message 0x8040, first parameter the percent, second the
// MB), only when either has changed. Start, Stop and the destructor on the user-interface
// thread; the figures are worked out on the watcher's own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/os/os_thread.h"
#include "platform/ui/window_registry.h"
#include "station/ui/diskwatch/disk_volume_i.h"

class CDiskWatcher
{
  public:
    static constexpr std::uint32_t report_message = 0x8040;
    static constexpr std::uint32_t no_window_exit = 0xFFFFFFFF;
    static constexpr unsigned default_period_ms = 60000;

    using folder_source = std::function<std::filesystem::path()>;

    // Watches the current JPEG folder (file_system::jpg_dir, read when the thread starts) on
    // the real volumes. The caller owns the watcher and stops it, or destroys it, to end it.
    static std::unique_ptr<CDiskWatcher> Start(window_handle window);
    // The same with a volume, a folder and a scan period of the caller's; the volume must
    // outlive the watcher.
    static std::unique_ptr<CDiskWatcher> Start(window_handle window, disk_volume_i& volume,
                                               folder_source folder,
                                               unsigned period_ms = default_period_ms);

    ~CDiskWatcher();
    CDiskWatcher(const CDiskWatcher&) = delete;
    CDiskWatcher& operator=(const CDiskWatcher&) = delete;

    // Ends the thread and waits for it; a scan in progress gives up at its next entry. Safe to
    // call twice.
    void Stop();
    // Names the calling thread for debuggers and tools.
    static void SetThreadName(const char* name);

    // Free percent in whole GiB; 0 when the volume cannot be asked or is under 1 GiB.
    std::int32_t free_percent();
    // The same from a volume's figures in bytes, each truncated to whole GiB; 0 under 1 GiB,
    // whose whole-GiB total would be a zero divisor.
    static std::int32_t free_percent_of(std::uint64_t total_bytes, std::uint64_t free_bytes);
    // The folder's bytes in MB, rounded to the nearest.
    std::int32_t folder_mb();
    // Bytes of every file below path; links are not followed, unreadable folders count 0.
    std::uint64_t folder_size(const std::filesystem::path& path);

    // After the thread has ended: 0, or no_window_exit when it had no window to report to.
    std::uint32_t exit_code() const { return exit_code_; }
    bool running() const { return running_; }

  private:
    CDiskWatcher(window_handle window, disk_volume_i& volume, folder_source folder,
                 unsigned period_ms);
    static std::unique_ptr<CDiskWatcher> launch(std::unique_ptr<CDiskWatcher> watcher);
    void InitInstance();
    std::uint32_t Run();
    bool stop_requested() const { return stop_requested_; }
    // Waits up to ms for the stop; true when it came.
    bool wait_for_stop(unsigned ms);

    std::unique_ptr<disk_volume_i> own_volume_;
    disk_volume_i& volume_;
    folder_source folder_source_;
    window_handle notify_window_;
    unsigned period_ms_;
    std::filesystem::path drive_root_; // written before the scans, on the watcher's thread
    std::filesystem::path data_folder_;
    std::atomic<bool> stop_requested_ = false;
    std::mutex stop_lock_;
    std::condition_variable stop_event_; // with stop_lock_
    std::atomic<bool> running_ = false;
    std::atomic<std::uint32_t> exit_code_ = 0;
    bool started_ = false; // the thread was let go and is not yet joined
    os::os_thread thread_; // last: joined before the members it uses go
};
