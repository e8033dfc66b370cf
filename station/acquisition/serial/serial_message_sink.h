// Where the camera check sends its operator message: a camera that did not answer on its port.
// The window layer installs a sink that shows an error box, system-modal and without owner
// window; tests install a recording one. User-interface thread.
#pragma once

#include <string>

class serial_message_sink
{
  public:
    virtual ~serial_message_sink() = default;
    // The texts come formatted from the string source.
    virtual void show_error(const std::string& text, const std::string& caption) = 0;

    // The sink is borrowed: it must outlive its installation; nullptr removes it.
    static void install(serial_message_sink* sink);
    // Without a sink the message goes to standard error.
    static void report(const std::string& text, const std::string& caption);
};
