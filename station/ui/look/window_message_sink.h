// The core's operator messages as message boxes with only OK, owned by no window and blocking
// the whole program: an error box for errors, an exclamation box for warnings. User-interface
// thread.
#pragma once

#include <string>

#include "station/core/texts/message_sink.h"

class window_message_sink : public message_sink
{
  public:
    void show(kind k, const std::string& text, const std::string& caption) override;
};
