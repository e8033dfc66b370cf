// Process-wide table of window handles, so that any thread can post a message to a window
// that may already be gone. Registration and delivery happen on the GUI thread; posting is
// allowed from every thread and never blocks on the GUI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

using window_handle = std::uint64_t; // 0: no window

using message_handler =
    std::function<void(std::uint32_t id, std::uint64_t wparam, std::int64_t lparam)>;

class window_registry
{
  public:
    // GUI thread. The window unregisters before it is destroyed; the handler runs on the GUI
    // thread for each posted message, in posting order.
    static window_handle add(message_handler handler);
    // GUI thread. Messages still queued for the handle are dropped.
    static void remove(window_handle handle);
    // Any thread. False, and nothing queued, when the handle is unknown or removed, or no
    // application runs.
    static bool post(window_handle handle, std::uint32_t id, std::uint64_t wparam,
                     std::int64_t lparam);
    // Any thread: runs change on the GUI thread in turn with the window's messages, unless the
    // window is gone by then. False as for post.
    static bool queue_change(window_handle handle, std::function<void()> change);

  private:
    struct pending
    {
        window_handle handle = 0;
        std::uint32_t id = 0;
        std::uint64_t wparam = 0;
        std::int64_t lparam = 0;
        std::function<void()> change; // empty for a message
    };

    static bool enqueue(pending item);
    // GUI thread: takes the oldest queued item and delivers it.
    static void deliver_one();
    static window_registry& instance();

    std::mutex lock_;
    std::map<window_handle, message_handler> windows_; // guarded by lock_
    // Every window's items, oldest first. They travel through this queue rather than inside
    // Qt's events, so that the hand-over between threads is under our own lock.
    std::deque<pending> queue_; // guarded by lock_
    window_handle next_ = 1;    // guarded by lock_
};

// Posts a message the way the station's workers report to their windows: see
// window_registry::post.
bool post_message(window_handle handle, std::uint32_t id, std::uint64_t wparam,
                  std::int64_t lparam);
