/*
 * Derives the program folder and the filter file's path from one module path, each filled once and
 * returned as a copy.
 */
#include "station/core/folders/dir_mapper_imp.h"

#include "platform/files/volume_table.h"

namespace {

// The narrow module-path buffer of the program holds 260 bytes with its terminator.
constexpr std::size_t path_bytes = 260;

} // namespace

dir_mapper_imp::dir_mapper_imp() : dir_mapper_imp(files::program_file()) {}

dir_mapper_imp::dir_mapper_imp(std::filesystem::path module_path)
    : module_path_(std::move(module_path))
{
}

std::string dir_mapper_imp::get_app_directory()
{
    std::call_once(app_once_, [this] {
        const std::string path = module_path_.string();
        const auto cut = path.rfind('/');
        if (cut != path.npos && path.size() < path_bytes)
            app_directory_ = path.substr(0, cut + 1);
    });
    return app_directory_;
}

std::string dir_mapper_imp::get_filter_data_path()
{
    // Needs its own flag: get_app_directory runs inside this call and would deadlock on a shared
    // one.
    std::call_once(filter_once_, [this] {
        const std::string folder = get_app_directory();
        // The name is 12 bytes: a 247-byte folder gives 259 and fits, a 248-byte one gives
        // nothing.
        if (folder.size() + 12 < path_bytes)
            filter_data_path_ = folder + "_fltdata.flt";
    });
    return filter_data_path_;
}
