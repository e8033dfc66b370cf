// Where core code sends its operator message boxes: a camera that does not answer on its port,
// pixel storage that could not be obtained, cameras whose frame counts drift apart. The window
// layer installs a sink that shows them as boxes without an owner window; tests install a
// recording one, and core code never sees the window toolkit. Any thread may report.
#pragma once

#include <string>

class message_sink
{
  public:
    enum class kind
    {
        error,
        warning
    };

    virtual ~message_sink() = default;
    // The texts come formatted, from the string source.
    virtual void show(kind k, const std::string& text, const std::string& caption) = 0;

    // The sink is borrowed: it must outlive its installation; nullptr removes it.
    static void install(message_sink* sink);
    // Without a sink the message goes to standard error.
    static void report(kind k, const std::string& text, const std::string& caption);
};
