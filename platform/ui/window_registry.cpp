#include "platform/ui/window_registry.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMetaObject>

window_registry& window_registry::instance()
{
    static window_registry registry;
    return registry;
}

window_handle window_registry::add(message_handler handler)
{
    window_registry& self = instance();
    std::lock_guard guard(self.lock_);
    window_handle handle = self.next_++;
    self.windows_.emplace(handle, std::move(handler));
    return handle;
}

void window_registry::remove(window_handle handle)
{
    window_registry& self = instance();
    std::lock_guard guard(self.lock_);
    self.windows_.erase(handle);
    std::erase_if(self.queue_, [handle](const pending& item) { return item.handle == handle; });
}

bool window_registry::post(window_handle handle, std::uint32_t id, std::uint64_t wparam,
                           std::int64_t lparam)
{
    return enqueue(pending{handle, id, wparam, lparam, {}});
}

bool window_registry::queue_change(window_handle handle, std::function<void()> change)
{
    return enqueue(pending{handle, 0, 0, 0, std::move(change)});
}

bool window_registry::enqueue(pending item)
{
    window_registry& self = instance();
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    std::lock_guard guard(self.lock_);
    if (!self.windows_.contains(item.handle))
        return false;
    self.queue_.push_back(std::move(item));
    // One wake-up per item, each delivering the oldest one: the order holds, and a handler
    // that runs a nested event loop (a modal box) does not hold up the items behind it.
    return QMetaObject::invokeMethod(
        application, [] { deliver_one(); }, Qt::QueuedConnection);
}

void window_registry::deliver_one()
{
    pending item;
    message_handler handler;
    {
        window_registry& self = instance();
        std::lock_guard guard(self.lock_);
        if (self.queue_.empty())
            return; // its item went with its window
        item = std::move(self.queue_.front());
        self.queue_.pop_front();
        auto it = self.windows_.find(item.handle);
        if (it == self.windows_.end())
            return;
        if (!item.change)
            handler = it->second;
    }
    // Called without the lock: the handler may post again or open a modal dialog.
    if (item.change)
        item.change();
    else
        handler(item.id, item.wparam, item.lparam);
}

bool post_message(window_handle handle, std::uint32_t id, std::uint64_t wparam, std::int64_t lparam)
{
    return window_registry::post(handle, id, wparam, lparam);
}
