// The options command of the main dialog: the process-wide AVI recording settings are atomics
// behind accessors, so the options dialog edits copies of them, and what its OK confirms is
// written back for the next recording to use. GUI thread only.
#pragma once

class QWidget;

// Runs the options dialog modally; true when the operator confirmed with OK.
bool edit_video_options(QWidget* parent);
