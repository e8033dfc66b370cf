/*
 * Makes a job's two paths from its id, both or neither.
 */
#include "station/acquisition/imagefiles/convert_job.h"

#include "station/acquisition/imagefiles/image_file_name.h"

bool convert_job::make_paths()
{
    if (!raw_path.empty())
        return true;
    // Built in locals, so a failure leaves the members empty and a later call tries again.
    std::filesystem::path raw;
    std::filesystem::path jpeg;
    if (!image_file_name::raw_path(id, raw) || !image_file_name::jpeg_path(id, jpeg))
        return false;
    raw_path = std::move(raw);
    jpeg_path = std::move(jpeg);
    return true;
}
