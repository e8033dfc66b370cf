// Shared fixtures of the log tests: a settable clock, a capturing debugger output and a
// private configuration folder for the registry.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "station/core/log/log_clock.h"
#include "station/core/log/tests/recording_sink.h"

class fixed_clock : public log_clock
{
  public:
    log_time now() const override
    {
        std::lock_guard lock(mutex_);
        return time_;
    }
    void set(log_time t)
    {
        std::lock_guard lock(mutex_);
        time_ = t;
    }

  private:
    mutable std::mutex mutex_;
    log_time time_{2026, 12, 17, 9, 5, 17, 42};
};

// A temporary folder per test, also used as the configuration home.
class temp_folder_test : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder_.emplace("kelvane_log");
        dir_ = folder_->path();
        std::filesystem::create_directories(dir_ / "config");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("XDG_CONFIG_HOME");
        folder_.reset();
    }

    static std::string read_file(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::optional<scoped_test_folder> folder_;
    std::filesystem::path dir_;
};
