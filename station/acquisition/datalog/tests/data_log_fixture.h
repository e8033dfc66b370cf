// The process-wide objects a data-log test needs, its own: data folders on a temporary
// volume with the program beside them, the writer, the latest-record holder and the trigger
// on a fresh simulated board; and offset dialogs that answer from a script.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/tests/scoped_test_folder.h"
#include "station/acquisition/datalog/data_log_dialogs.h"
#include "station/acquisition/datalog/data_log_file.h"
#include "station/acquisition/datalog/dc_logger.h"
#include "station/acquisition/datalog/isr_impl.h"
#include "station/acquisition/trigger/tests/trigger_fixture.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"

struct scripted_dialogs : data_log_dialogs
{
    void show_monitor(dc_logger& logger) override { monitored.push_back(&logger); }
    bool edit_offset(std::int32_t current, offset_entry& out) override
    {
        shown_with.push_back(current);
        out = entry;
        return accept;
    }

    offset_entry entry;
    bool accept = true;
    std::vector<std::int32_t> shown_with;
    std::vector<dc_logger*> monitored;
};

class data_log_fixture : public trigger_fixture
{
  protected:
    void SetUp() override
    {
        trigger_fixture::SetUp();
        folder_.emplace("kelvane_datalog");
        dir_ = folder_->path();
        std::filesystem::create_directories(dir_ / "d");
        std::filesystem::create_directories(dir_ / "prog");
        folders_.emplace(files::volume_list{{"QSTOR", dir_ / "d"}}, dir_ / "prog" / "Kelvane");
        writer_.emplace();
        latest_.emplace();
        data_log_dialogs::install(&dialogs);
    }
    void TearDown() override
    {
        data_log_dialogs::install(nullptr);
        latest_.reset();
        writer_.reset();
        folders_.reset();
        folder_.reset();
        trigger_fixture::TearDown();
    }

    void open_session(const char16_t* name) { file_system().open_session(name); }
    std::filesystem::path data_log() const { return file_system().jpg_dir() / "data.log"; }
    std::filesystem::path log_cfg() const { return dir_ / "prog" / "log.cfg"; }
    void write_log_cfg(const std::string& bytes) const { std::ofstream(log_cfg()) << bytes; }
    std::string read_file(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The program's exit: the writer goes with its log.
    void destroy_writer() { writer_.reset(); }

    // Each record of the file as the independent reader decodes it, one line each; "error"
    // when the reader refused the file.
    std::vector<std::string> decode(const std::filesystem::path& path) const
    {
        const std::string command =
            std::string("python3 " KELVANE_DATA_LOG_READER " '") + path.string() + "' 2>&1";
        std::vector<std::string> lines;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return {"error"};
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            lines.push_back(text);
        }
        if (::pclose(pipe) != 0)
            lines.push_back("error");
        return lines;
    }

    scripted_dialogs dialogs;

  private:
    std::optional<scoped_test_folder> folder_;
    std::filesystem::path dir_;
    std::optional<locked_global<file_system_imp>> folders_;
    std::optional<locked_global<data_log_file>> writer_;
    std::optional<locked_global<isr_impl>> latest_;
};
