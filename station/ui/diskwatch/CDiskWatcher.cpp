/*
 * Runs one background thread that measures a volume's free share and a folder's size and posts the
 * pair to a window. Both Start overloads build the object and pass it to launch, which creates the
 * thread, lowers its priority and lets it go. Run then repeats scan, compare, post and wait until
 * a stop is requested. The atomic stop flag links the two sides: Stop sets it and wakes the wait,
 * while the directory walk polls it between entries.
 */
#include "station/ui/diskwatch/CDiskWatcher.h"

#include <chrono>
#include <system_error>

#include <pthread.h>

#include "platform/files/volume_table.h"
#include "station/core/folders/file_system.h"
#include "station/ui/diskwatch/statvfs_volume.h"

namespace {

constexpr int lowest_priority = -2;
constexpr std::uint64_t gib = 1ull << 30;

} // namespace

CDiskWatcher::CDiskWatcher(window_handle window, disk_volume_i& volume, folder_source folder,
                           unsigned period_ms)
    : volume_(volume), folder_source_(std::move(folder)), notify_window_(window),
      period_ms_(period_ms)
{
}

std::unique_ptr<CDiskWatcher> CDiskWatcher::Start(window_handle window)
{
    auto volume = std::make_unique<statvfs_volume>();
    std::unique_ptr<CDiskWatcher> watcher(new CDiskWatcher(
        window, *volume, [] { return file_system().jpg_dir(); }, default_period_ms));
    // The volume lives on the heap, so moving its pointer leaves the reference taken by the
    // constructor valid.
    watcher->own_volume_ = std::move(volume);
    return launch(std::move(watcher));
}

std::unique_ptr<CDiskWatcher> CDiskWatcher::Start(window_handle window, disk_volume_i& volume,
                                                  folder_source folder, unsigned period_ms)
{
    return launch(std::unique_ptr<CDiskWatcher>(
        new CDiskWatcher(window, volume, std::move(folder), period_ms)));
}

std::unique_ptr<CDiskWatcher> CDiskWatcher::launch(std::unique_ptr<CDiskWatcher> watcher)
{
    // The stop flag and its event exist before the thread does, so a Stop right after the
    // Start is never lost.
    CDiskWatcher* w = watcher.get();
    // Set before the thread exists, because a thread that ends at once clears it; setting it
    // afterwards could overwrite that and show a finished watcher as running.
    w->running_ = true;
    if (!w->thread_.create(
            [w] {
                // The exit code is stored before running_ is cleared, so whoever sees running()
                // false can read the final code.
                w->exit_code_ = w->Run();
                w->running_ = false;
            },
            "DiskWatcher")) {
        w->running_ = false;
        // With started_ still false, Stop skips the join, so the caller gets a valid watcher that
        // simply does not run.
        return watcher;
    }
    w->thread_.set_priority(lowest_priority);
    w->started_ = true;
    w->thread_.go();
    return watcher;
}

CDiskWatcher::~CDiskWatcher()
{
    Stop();
}

void CDiskWatcher::Stop()
{
    {
        // The flag is set under the lock, so a watcher about to wait cannot miss it.
        std::lock_guard guard(stop_lock_);
        stop_requested_ = true;
    }
    stop_event_.notify_all();
    // Depends on started_, not running_: a thread that ended by itself must still be joined.
    if (started_) {
        started_ = false;
        thread_.join();
    }
    running_ = false;
}

void CDiskWatcher::SetThreadName(const char* name)
{
    // Linux allows 15 characters plus the terminator; a longer name is refused and the old one
    // stays.
    pthread_setname_np(pthread_self(), name);
}

bool CDiskWatcher::wait_for_stop(unsigned ms)
{
    std::unique_lock guard(stop_lock_);
    // The predicate is tested before sleeping and after each wake-up, so an earlier stop returns
    // at once and a spurious wake-up does not end the pause.
    return stop_event_.wait_for(guard, std::chrono::milliseconds(ms),
                                [this] { return stop_requested(); });
}

void CDiskWatcher::InitInstance()
{
    SetThreadName("DiskWatcher");
    // Read once per thread, so a later change of folder needs a new watcher. The volume lookup
    // below depends on it.
    data_folder_ = folder_source_();
    drive_root_ = files::volume_root_of(files::mounted_volumes(), data_folder_);
}

std::uint32_t CDiskWatcher::Run()
{
    try {
        if (!notify_window_)
            return no_window_exit;
        InitInstance();
        // Starting from 0 and 0 means a first scan that finds both figures zero posts nothing.
        std::int32_t last_percent = 0;
        std::int32_t last_size = 0;
        while (!stop_requested()) {
            std::int32_t percent = free_percent();
            std::int32_t size = folder_mb();
            // A scan cut short by the stop has no figure worth reporting.
            if (stop_requested())
                break;
            if (percent != last_percent || size != last_size) {
                post_message(notify_window_, report_message, static_cast<std::uint64_t>(percent),
                             size);
                last_percent = percent;
                last_size = size;
            }
            if (wait_for_stop(period_ms_))
                break;
        }
    } catch (...) {
        // Nothing may leave the thread; the watcher just ends.
    }
    return 0;
}

std::int32_t CDiskWatcher::free_percent()
{
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    if (!volume_.space(drive_root_, total, free))
        return 0;
    return free_percent_of(total, free);
}

std::int32_t CDiskWatcher::free_percent_of(std::uint64_t total_bytes, std::uint64_t free_bytes)
{
    const std::uint64_t total_gib = total_bytes / gib;
    // A volume under 1 GiB has no whole-GiB share to report.
    if (total_gib == 0)
        return 0;
    // Both sizes drop their fraction first: 260.9 GiB free of 500 GiB counts as 260, giving 52.
    return static_cast<std::int32_t>(static_cast<double>(free_bytes / gib) * 100.0 /
                                     static_cast<double>(total_gib));
}

std::int32_t CDiskWatcher::folder_mb()
{
    std::uint64_t bytes = folder_size(data_folder_);
    // Adding 0.5 before the truncating cast rounds to nearest: 1.4 MB becomes 1.9 and gives 1, 1.5
    // MB becomes 2.0 and gives 2.
    return static_cast<std::int32_t>(static_cast<float>(bytes) / 1048576.0 + 0.5);
}

std::uint64_t CDiskWatcher::folder_size(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error);
    if (error)
        return 0;
    std::uint64_t bytes = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error || stop_requested())
            break;
        // symlink_status: a link is never followed, so a link to a parent cannot loop.
        fs::file_status status = it->symlink_status(error);
        // An entry that cannot be examined, perhaps deleted meanwhile, is skipped and the rest
        // still counts.
        if (error)
            continue;
        if (fs::is_directory(status)) {
            bytes += folder_size(it->path());
        } else if (fs::is_regular_file(status)) {
            std::uintmax_t size = it->file_size(error);
            if (!error)
                bytes += size;
        }
    }
    return bytes;
}
