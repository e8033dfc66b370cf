// Test support: a debugger output that keeps every text written to it, one entry per write.
// Any thread.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "station/core/log/debug_sink.h"

class recording_sink : public debug_sink
{
  public:
    void write(std::string_view text) override
    {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(text);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};
