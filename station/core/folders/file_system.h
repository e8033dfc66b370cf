// Facade of the process-wide data folders: no data; every call holds the folders' lock and
// returns a copy made under it. Any thread. Without a process-wide instance (tests that
// declare none) the paths are empty and open_session does nothing.
#pragma once

#include <filesystem>
#include <string_view>

class file_system
{
  public:
    virtual ~file_system() = default;

    void open_session(std::u16string_view name);
    void end_session();
    std::filesystem::path img_dir() const;
    std::filesystem::path jpg_dir() const;
    std::filesystem::path avi_dir() const;
    std::filesystem::path program_dir() const;
    std::filesystem::path dcf_dir() const;
    std::filesystem::path config_path() const;
};
