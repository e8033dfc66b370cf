// The list behind composite_cmd_proxy: owned clones, run in order. Internal to the library.
#pragma once

#include <memory>
#include <vector>

#include "runtime/composite_cmd_base.h"

class composite_cmd_imp : public composite_cmd_base
{
  public:
    composite_cmd_imp() = default;
    composite_cmd_imp(const composite_cmd_imp& other);
    composite_cmd_imp& operator=(const composite_cmd_imp& other);
    ~composite_cmd_imp() override;

    // Appends cmd.clone().
    void add(const clonable_cmd& cmd) override;
    void clear() override;
    // Runs the clones from the first; stops at the first false and returns false. An empty
    // list is true. Exceptions from a clone pass through.
    bool do_cmd() override;
    clonable_cmd* clone() const override;

  private:
    void clone_from(const composite_cmd_imp& other);

    std::vector<std::unique_ptr<clonable_cmd>> cmds_;
};
