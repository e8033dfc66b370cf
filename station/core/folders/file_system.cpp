/*
 * Passes each call to the shared folders object as a lambda run by locked_global. The path getters
 * go through read_path and differ only in the member function they name.
 */
#include "station/core/folders/file_system.h"

#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"

namespace {

using folders_global = locked_global<file_system_imp>;

std::filesystem::path read_path(std::filesystem::path (file_system_imp::*get)() const)
{
    std::filesystem::path result;
    // The copy is assigned inside the callback, so it is finished while the lock is held; if the
    // callback does not run, result stays empty.
    folders_global::call([&](file_system_imp& folders) { result = (folders.*get)(); });
    return result;
}

} // namespace

void file_system::open_session(std::u16string_view name)
{
    folders_global::call([&](file_system_imp& folders) { folders.open_session(name); });
}

void file_system::end_session()
{
    // The current folders stay as they are, so a getter called afterwards still returns the last
    // session's paths.
    folders_global::call([](file_system_imp& folders) { folders.end_session(); });
}

std::filesystem::path file_system::img_dir() const
{
    return read_path(&file_system_imp::img_dir);
}

std::filesystem::path file_system::jpg_dir() const
{
    return read_path(&file_system_imp::jpg_dir);
}

std::filesystem::path file_system::avi_dir() const
{
    return read_path(&file_system_imp::avi_dir);
}

std::filesystem::path file_system::program_dir() const
{
    return read_path(&file_system_imp::program_dir);
}

std::filesystem::path file_system::dcf_dir() const
{
    return read_path(&file_system_imp::dcf_dir);
}

std::filesystem::path file_system::config_path() const
{
    return read_path(&file_system_imp::config_path);
}
