/*
 * Compares the frame margins a window was placed with against those its QWindow reports, and calls
 * the handler when they differ. Events on the widget show when a platform window appears or is
 * replaced, and events on that QWindow show when its frame may have changed.
 */
#include "platform/ui/frame_tracker.h"

#include <utility>

#include <QEvent>
#include <QWidget>
#include <QWindow>

frame_tracker::frame_tracker(QWidget* window, changed_handler changed)
    : window_(window), changed_(std::move(changed))
{
    // Read before attach, so a window that already has its platform window shows no difference and
    // the handler is not called from the constructor.
    margins_ = current();
    window->installEventFilter(this);
    attach();
}

frame_tracker::~frame_tracker()
{
    if (handle_ != nullptr)
        handle_->removeEventFilter(this);
    if (window_ != nullptr)
        window_->removeEventFilter(this);
}

QMargins frame_tracker::current() const
{
    const QWindow* handle = window_ != nullptr ? window_->windowHandle() : nullptr;
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

QMargins frame_tracker::update()
{
    margins_ = current();
    return margins_;
}

void frame_tracker::attach()
{
    QWindow* handle = window_ != nullptr ? window_->windowHandle() : nullptr;
    if (handle == nullptr || handle == handle_)
        return;
    if (handle_ != nullptr)
        handle_->removeEventFilter(this);
    handle_ = handle;
    handle_->installEventFilter(this);
    // Some platforms give the frame with the platform window itself.
    check();
}

void frame_tracker::check()
{
    const QMargins now = current();
    if (now == margins_)
        return;
    // Stored before the call, so a handler that moves the window, causing more Move events, is not
    // called again for the same frame. If the top margin goes from 0 to 30, the handler gets 0
    // while margins() gives 30.
    const QMargins placed_with = std::exchange(margins_, now);
    changed_(placed_with);
}

bool frame_tracker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
            attach();
    } else if (watched == handle_) {
        // The window manager's frame comes with the first configure and expose events after
        // the window is mapped; the filter sees them before the window does.
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize)
            check();
    }
    return QObject::eventFilter(watched, event);
}
