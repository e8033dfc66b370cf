// Follows the frame that the window system puts around a top-level window. Under an X11 window
// manager the frame exists only once the window is mapped, and its size is known from the
// first events after that: a window placed by its outer rectangle before then has its client
// where its frame should be, and must be placed again. GUI thread only.
#pragma once

#include <functional>

#include <QMargins>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

class frame_tracker : public QObject
{
  public:
    // Called when the frame is found to differ from the one the window was placed with (the
    // argument); margins() already gives the new frame.
    using changed_handler = std::function<void(QMargins placed_with)>;

    // Tracks the frame of window from the moment its platform window exists. A window that
    // has none yet is taken as placed without a frame, so the frame it then gets is reported.
    frame_tracker(QWidget* window, changed_handler changed);
    ~frame_tracker() override;
    frame_tracker(const frame_tracker&) = delete;
    frame_tracker& operator=(const frame_tracker&) = delete;

    // The frame the window's present placement is made with.
    QMargins margins() const { return margins_; }
    // Takes the frame as the window system knows it now, for a placement about to be made;
    // no change is reported for it.
    QMargins update();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void attach();
    void check();
    QMargins current() const;

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    changed_handler changed_;
    QMargins margins_;
};
