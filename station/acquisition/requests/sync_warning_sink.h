// Where the request server sends its one operator warning, the cameras' frame counts drifting
// apart. The window layer installs a sink that shows it as an exclamation box without owner
// window; core code never sees the window toolkit. Called on the user-interface thread.
#pragma once

#include <string>

class sync_warning_sink
{
  public:
    virtual ~sync_warning_sink() = default;
    virtual void show_warning(const std::string& text, const std::string& caption) = 0;

    // The sink is borrowed: it must outlive its installation; nullptr removes it.
    static void install(sync_warning_sink* sink);
    // Without a sink the warning goes to standard error.
    static void show(const std::string& text, const std::string& caption);
};
