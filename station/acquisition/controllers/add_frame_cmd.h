// A frame command for the track ring that does nothing; kept for the command slot of the
// acquisition controller. Any thread.
#pragma once

#include "runtime/clonable_cmd.h"

class add_frame_cmd : public clonable_cmd
{
  public:
    // target is not used and not owned.
    explicit add_frame_cmd(void* target) : target_(target) {}

    bool do_cmd() override;
    clonable_cmd* clone() const override;

    void* target() const { return target_; }

  private:
    void* target_;
};
