/*
 * Runs one conversion job, the paths first and then the file.
 */
#include "station/acquisition/imagefiles/convert_image_cmd.h"

#include "station/acquisition/imagefiles/raw_image_files.h"

convert_image_cmd::convert_image_cmd(std::unique_ptr<convert_job> job) : job_(std::move(job)) {}

convert_image_cmd::~convert_image_cmd() = default;

bool convert_image_cmd::do_cmd()
{
    if (!job_)
        return false;
    if (job_->make_paths())
        convert_raw_to_jpeg(job_->raw_path, job_->jpeg_path);
    return true;
}

clonable_cmd* convert_image_cmd::clone() const
{
    // The job is copied too, because each command deletes its own; a null job stays null.
    return new convert_image_cmd(job_ ? std::make_unique<convert_job>(*job_) : nullptr);
}
