#include "station/acquisition/requests/report_cmd.h"

#include <mutex>
#include <shared_mutex>

#include "station/acquisition/requests/report_target.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/core/globals/process_global.h"

namespace {

// Reports hold the guard shared for the length of their call into the target; clearing takes
// it exclusively, so the shell never deletes a target that a worker thread is still calling.
std::shared_mutex target_guard;
report_target* current_target = nullptr; // guarded by target_guard

} // namespace

report_cmd::~report_cmd() = default;

void report_cmd::set_target(report_target* target)
{
    std::unique_lock lock(target_guard);
    current_target = target;
}

void report_cmd::clear_target()
{
    set_target(nullptr);
}

bool report_cmd::do_cmd()
{
    std::shared_lock lock(target_guard);
    report_target* target = current_target;
    if (!target)
        return true;
    if (covered_) {
        target->report_covered(id_, covering_id_);
    } else if (served_) {
        // Marked before the host hears of it, so a display request right after finds it.
        if (stored_frame_registry* registry = process_global<stored_frame_registry>::get())
            registry->add(id_);
        target->report_served(id_, position_);
    } else {
        target->report_failed(id_);
    }
    return true;
}

clonable_cmd* report_cmd::clone() const
{
    return new report_cmd(*this);
}

void report_cmd::mark_covered()
{
    covered_ = 1;
    served_ = 1;
    failed_ = 0;
}
