// The converter's unit of work: converts the raw file of one job into its JPEG copy. Runs on
// the converter thread; built on the thread that served the image.
#pragma once

#include <memory>

#include "runtime/clonable_cmd.h"
#include "station/acquisition/imagefiles/convert_job.h"

class convert_image_cmd : public clonable_cmd
{
  public:
    // Takes the job, which may be null.
    explicit convert_image_cmd(std::unique_ptr<convert_job> job);
    ~convert_image_cmd() override;

    // False without a job. Otherwise makes the job's paths if it has none yet, converts, and
    // answers true whatever the conversion gave: a failed conversion leaves no JPEG and the
    // job counts as done.
    bool do_cmd() override;
    // A command with its own copy of the job.
    clonable_cmd* clone() const override;

    convert_job* job() const { return job_.get(); }

  private:
    std::unique_ptr<convert_job> job_;
};
