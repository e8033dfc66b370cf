/*
 * Forwards each request to the process-wide mapper when there is one, otherwise to a temporary
 * built from the running program's file.
 */
#include "station/core/folders/directory_mapper.h"

#include "station/core/folders/dir_mapper_imp.h"
#include "station/core/globals/process_global.h"

std::string directory_mapper::get_app_directory() const
{
    if (dir_mapper_imp* mapper = process_global<dir_mapper_imp>::get())
        return mapper->get_app_directory();
    // The string is returned by value, so it outlives the temporary.
    return dir_mapper_imp().get_app_directory();
}

std::string directory_mapper::get_filter_data_path() const
{
    if (dir_mapper_imp* mapper = process_global<dir_mapper_imp>::get())
        return mapper->get_filter_data_path();
    return dir_mapper_imp().get_filter_data_path();
}
