// The data log's two operator dialogs as core code sees them: the monitor over a logger and
// the offset entry. The window layer installs its implementation; tests install a fake.
// User-interface thread.
#pragma once

#include <cstdint>

class dc_logger;

// A change of the offset as the operator entered it.
struct offset_entry
{
    std::uint32_t feet = 0;
    std::uint32_t inches = 0;     // 0 to 11
    std::uint32_t sixteenths = 0; // 0 to 15
    bool minus = false;
};

class data_log_dialogs
{
  public:
    virtual ~data_log_dialogs() = default;

    // Runs the modal monitor over the logger, whose latest_record and edit_offset it calls.
    virtual void show_monitor(dc_logger& logger) = 0;
    // Runs the modal offset entry showing current; true with the entry when it ended with OK.
    virtual bool edit_offset(std::int32_t current, offset_entry& entry) = 0;

    // The dialogs are borrowed: they must outlive their installation; nullptr removes them.
    static void install(data_log_dialogs* dialogs);
    // The installed dialogs, or null (then neither dialog is shown).
    static data_log_dialogs* installed();
};
