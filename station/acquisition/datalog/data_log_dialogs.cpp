/*
 * Holds the borrowed dialogs in one atomic pointer, null from before any constructor runs until
 * install().
 */
#include "station/acquisition/datalog/data_log_dialogs.h"

#include <atomic>

namespace {

constinit std::atomic<data_log_dialogs*> current{nullptr};

} // namespace

void data_log_dialogs::install(data_log_dialogs* dialogs)
{
    current.store(dialogs);
}

data_log_dialogs* data_log_dialogs::installed()
{
    return current.load();
}
