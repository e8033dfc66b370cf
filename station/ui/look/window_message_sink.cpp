#include "station/ui/look/window_message_sink.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"

namespace {

struct pending_box
{
    message_sink::kind kind;
    QString text;
    QString caption;
};

// Boxes on their way to the user-interface thread. They travel through this queue rather than
// inside the toolkit's events, so that the hand-over between threads is under our own lock.
struct box_queue
{
    std::mutex lock;
    std::deque<pending_box> boxes; // guarded by lock
};

box_queue& queue()
{
    static box_queue q;
    return q;
}

void show_box(message_sink::kind k, const QString& text, const QString& caption)
{
    // No owner: these messages belong to no window. A box without a parent is
    // application-modal, the nearest the toolkit comes to system-modal: nothing in the program
    // can be used until the operator has read it.
    const unsigned icon = k == message_sink::kind::error ? MB_ICONERROR : MB_ICONWARNING;
    message_box::show(nullptr, text, caption, MB_OK | icon);
}

// User-interface thread: shows the oldest queued box.
void show_one()
{
    pending_box box;
    {
        std::lock_guard guard(queue().lock);
        if (queue().boxes.empty())
            return;
        box = std::move(queue().boxes.front());
        queue().boxes.pop_front();
    }
    // Without the lock: the box runs a nested event loop, in which the next boxes show.
    show_box(box.kind, box.text, box.caption);
}

} // namespace

void window_message_sink::show(kind k, const std::string& text, const std::string& caption)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        show_box(k, QString::fromStdString(text), QString::fromStdString(caption));
        return;
    }
    // Widgets exist on the user-interface thread only. The box's only button carries no
    // answer the reporter needs, so it is never waited for.
    std::lock_guard guard(queue().lock);
    queue().boxes.push_back({k, QString::fromStdString(text), QString::fromStdString(caption)});
    // One wake-up per box, each showing the oldest: the order holds.
    QMetaObject::invokeMethod(
        app, [] { show_one(); }, Qt::QueuedConnection);
}
