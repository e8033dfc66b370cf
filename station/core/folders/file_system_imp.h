// The data folders: finds the data volume (the first writable volume labelled "QSTOR", any
// case, else the program's own), makes "QuorinData" with "img", "jpg" and "avi" on it, and
// keeps the current per-session folders. One process-wide instance, reached through the
// file_system facade under its lock; not thread-safe by itself.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/files/volume_table.h"
#include "station/core/folders/session_folder_names.h"

class file_system_imp
{
  public:
    // The mounted volumes (with the KELVANE_VOLUMES override) and the running program.
    file_system_imp();
    // Tests: an injected volume table and program file.
    file_system_imp(const files::volume_list& volumes, const std::filesystem::path& program_file);
    virtual ~file_system_imp() = default;

    // Makes the folder of the name below each base folder and makes them current. The name
    // arrives from outside: it is cleaned to one plain component, and an empty or wholly
    // unsafe name becomes "default", so a new session never writes into the previous one's.
    // Two different names never share a folder (session_folder_names); the same name again
    // reopens its folder.
    void open_session(std::u16string_view name);
    // Does nothing: the current folders stay.
    void end_session();

    // Copies, so that a later session cannot change a path a caller holds.
    std::filesystem::path img_dir() const { return img_current_; }
    std::filesystem::path jpg_dir() const { return jpg_current_; }
    std::filesystem::path avi_dir() const { return avi_current_; }
    std::filesystem::path program_dir() const { return program_dir_; }
    std::filesystem::path dcf_dir() const { return dcf_dir_; }
    std::filesystem::path config_path() const { return config_path_; }
    // The chosen volume's root.
    std::filesystem::path drive() const { return drive_; }

  private:
    void find_data_drive(const files::volume_list& volumes);
    void make_folders();
    // Says once, in the session log and on standard error, that the data folders cannot take
    // files, naming the folder tried.
    void report_unusable_folders(const std::filesystem::path& root) const;
    // The UTF-16 units a session folder's name may take.
    std::size_t session_folder_units() const;

    std::filesystem::path drive_;
    std::filesystem::path img_base_;
    std::filesystem::path jpg_base_;
    std::filesystem::path avi_base_;
    std::filesystem::path img_current_;
    std::filesystem::path jpg_current_;
    std::filesystem::path avi_current_;
    std::filesystem::path program_dir_;
    std::filesystem::path dcf_dir_;
    std::filesystem::path config_path_;
    session_folder_names session_names_;
};
