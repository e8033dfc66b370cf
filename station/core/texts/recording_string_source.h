// A string source for tests: answers the texts it was given and records every id asked for.
// Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "station/core/texts/string_source.h"

class recording_string_source : public string_source
{
  public:
    recording_string_source() = default;
    explicit recording_string_source(std::map<std::uint32_t, std::string> texts);

    std::string text(std::uint32_t id) const override;

    void set(std::uint32_t id, std::string text);
    // Every id asked for, in order.
    std::vector<std::uint32_t> requested() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::string> texts_;   // guarded by mutex_
    mutable std::vector<std::uint32_t> requested_; // guarded by mutex_
};
