// The core's operator messages as message boxes with only OK, owned by no window and blocking
// the whole program: an error box for errors, an exclamation box for warnings. Any thread may
// report: a box raised off the user-interface thread is posted to it and the reporter goes on
// at once, as it may hold a lock that the user-interface thread needs before the box can be
// answered. Install it only while the QApplication exists.
#pragma once

#include <string>

#include "station/core/texts/message_sink.h"

class window_message_sink : public message_sink
{
  public:
    void show(kind k, const std::string& text, const std::string& caption) override;
};
