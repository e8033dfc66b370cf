// One outcome of an image request (served, covered or failed), made by the request server on
// the merger-poll or request-serve thread and run at once: it marks served ids in the
// stored-frame registry and hands the outcome to the process-wide report target. While no
// target is set, reports go nowhere.
#pragma once

#include <cstdint>

#include "runtime/clonable_cmd.h"

class report_target;

class report_cmd : public clonable_cmd
{
  public:
    report_cmd() = default;
    report_cmd(const report_cmd&) = default;
    report_cmd& operator=(const report_cmd&) = default;
    ~report_cmd() override;

    // Called on the user-interface thread at system start and stop. clear_target returns only
    // once no report is inside a call of the old target, so the target may go right after.
    static void set_target(report_target* target);
    static void clear_target();

    // Delivers the outcome to the target; always true.
    bool do_cmd() override;
    clonable_cmd* clone() const override;

    void set_id(std::uint32_t id) { id_ = id; }
    void set_covering_id(std::uint32_t id) { covering_id_ = id; }
    void set_position(std::int32_t position) { position_ = position; }
    void set_served(std::uint8_t served) { served_ = served; }
    void set_failed(std::uint8_t failed) { failed_ = failed; }
    // Covered counts as served for the host; failed is cleared.
    void mark_covered();
    std::int32_t position() const { return position_; }

  private:
    std::uint32_t id_ = 0;
    std::uint32_t covering_id_ = 0;
    std::uint8_t served_ = 0;
    std::uint8_t failed_ = 0;
    std::uint8_t covered_ = 0;
    std::int32_t position_ = 0;
};
