// The program folder as a narrow (UTF-8) string, for the session log, and the path of the
// filter data file in it; both worked out on first use and kept. Process-wide object without a
// lock of the pattern; its caches are filled once, safely from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>

class dir_mapper_imp
{
  public:
    // The running program's file.
    dir_mapper_imp();
    // Tests: the program file to work from.
    explicit dir_mapper_imp(std::filesystem::path module_path);
    virtual ~dir_mapper_imp() = default;

    // Ends with "/"; empty when the program path has no "/" or does not fit 260 bytes.
    std::string get_app_directory();
    // The program folder followed by "_fltdata.flt".
    std::string get_filter_data_path();

  private:
    std::filesystem::path module_path_;
    std::once_flag app_once_;
    std::string app_directory_;
    std::once_flag filter_once_;
    std::string filter_data_path_;
};
