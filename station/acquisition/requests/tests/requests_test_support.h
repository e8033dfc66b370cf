// Shared fixtures of the request-path tests: a private configuration home (the registry lives
// there), a temporary folder, and a session log whose text the test can read back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "station/core/globals/locked_global.h"
#include "station/core/log/log_clock.h"
#include "station/core/log/system_logger_imp.h"

class steady_log_clock : public log_clock
{
  public:
    log_time now() const override { return log_time{2026, 12, 18, 10, 0, 0, 0}; }
};

// A folder per test, removed afterwards, also used as the configuration home.
class temp_dir_test : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder_.emplace("kelvane_requests");
        dir_ = folder_->path();
        std::filesystem::create_directories(dir_ / "config");
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override
    {
        log_.reset();
        ::unsetenv("XDG_CONFIG_HOME");
        folder_.reset();
    }

    // Declares the process-wide session log for the rest of the test.
    void start_session_log()
    {
        std::filesystem::create_directories(dir_ / "app");
        log_ = std::make_unique<locked_global<system_logger_imp>>((dir_ / "app").string() + "/",
                                                                  clock_);
    }
    // Everything the session log has taken so far, written out to its file.
    std::string session_log_text()
    {
        log_->object().close();
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "app" / "Quorin_Logs"))
            text += read_file(entry.path());
        return text;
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
    steady_log_clock clock_;
    std::unique_ptr<locked_global<system_logger_imp>> log_;
};
