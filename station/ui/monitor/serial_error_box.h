// The camera check's operator message as an error box with only OK, owned by no window and
// blocking the whole program. User-interface thread.
#pragma once

#include <string>

#include "station/acquisition/serial/serial_message_sink.h"

class serial_error_box : public serial_message_sink
{
  public:
    void show_error(const std::string& text, const std::string& caption) override;
};
