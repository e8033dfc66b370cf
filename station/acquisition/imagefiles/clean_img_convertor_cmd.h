// Converts every waiting job: the clean-up of a converter stopped normally.
// Runs on the converter thread as it ends.
#pragma once

#include "runtime/clonable_cmd.h"

class img_convertor;

class clean_img_convertor_cmd : public clonable_cmd
{
  public:
    // The converter is not owned and must outlive the command and its clones.
    explicit clean_img_convertor_cmd(img_convertor* convertor) : convertor_(convertor) {}
    ~clean_img_convertor_cmd() override;

    // Converts until the queue is empty; false.
    bool do_cmd() override;
    clonable_cmd* clone() const override;

  private:
    img_convertor* convertor_;
};
