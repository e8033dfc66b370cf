// Drops every waiting job without converting it: the clean-up of a converter stopped with
// fastquit.
// Runs on the converter thread as it ends.
#pragma once

#include "runtime/clonable_cmd.h"

class img_convertor;

class erase_img_convertor_cmd : public clonable_cmd
{
  public:
    // The converter is not owned and must outlive the command and its clones.
    explicit erase_img_convertor_cmd(img_convertor* convertor) : convertor_(convertor) {}
    ~erase_img_convertor_cmd() override;

    // Deletes every waiting job; true.
    bool do_cmd() override;
    clonable_cmd* clone() const override;

  private:
    img_convertor* convertor_;
};
