// The modal runs of the window layer's dialogs and boxes, innermost last. A run over a parent
// blocks that parent (and its other children) only; a dialog run without a parent blocks no
// other top-level window, so the windows that stand beside it (the rail window beside the main
// dialog) stay usable. GUI thread only.
#pragma once

#include <functional>

class QDialog;
class QWidget;

class modal_run
{
  public:
    // What a run without a parent blocks: nothing (a dialog), or every other window of the
    // program (a box that must be read before anything else is used).
    enum class unowned
    {
        blocks_nothing,
        blocks_program,
    };

    // Shows the dialog and runs the event loop until it is done; its result. cancel ends the
    // dialog as its Cancel button (or its close box) would.
    static int exec(QDialog& dialog, std::function<void()> cancel,
                    unowned rule = unowned::blocks_nothing);

    // Ends what stands innermost as its cancel would: an open popup menu first, else the
    // innermost run unless that run is keep's dialog. Whether it asked one to end; the run
    // returns once the event loop is back in its own loop.
    static bool cancel_innermost(const QWidget* keep);
    // Whether the innermost run is dialog's.
    static bool is_innermost(const QWidget* dialog);
};
