// The body of the time-position recorder's thread: about once a second it collects the records
// of its container and appends them, one line each ("2020-01-31_14:05:09.250,1234"), to
// "./TPL/tpl_record.txt" below the current directory. Not used by the station. initialize, run
// and cleanup run on the engine's thread; close may come from any thread.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "runtime/thread_context.h"
#include "runtime/win_sig.h"
#include "station/acquisition/requests/time_pos_report.h"

class tpr_container;

class tpl_processor : public thread_context
{
  public:
    tpl_processor() = default;
    tpl_processor(const tpl_processor&) = delete;
    tpl_processor& operator=(const tpl_processor&) = delete;

    // Opens the file anew (the folder must exist) and writes a first record at position 0.
    bool initialize() override;
    void run() override;
    void cleanup() override;
    void close() const override;

    // Not owned; set before the thread starts.
    void set_source(tpr_container* source) { source_ = source; }

  private:
    void collect();
    void write_batch();
    void write_record(const time_pos_report& record);

    // Both exist with the processor, so a close before the thread is up is not lost; cleanup
    // clears them for the next run.
    win_sig stop_event_;
    win_sig flush_event_;
    std::uint8_t local_time_ = 0;
    std::uint64_t last_time_ = 0;
    std::uint32_t last_position_ = 0;
    std::vector<std::unique_ptr<time_pos_report>> batch_;
    tpr_container* source_ = nullptr;
    std::ofstream file_;
};
