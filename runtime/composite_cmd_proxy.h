// A composite command with value semantics: copies are deep, so two composites never share a
// command. One thread at a time.
#pragma once

#include <memory>

#include "runtime/composite_cmd_base.h"
#include "runtime/tholm_export.h"

class composite_cmd_imp;

class THOLM64_API composite_cmd_proxy : public composite_cmd_base
{
  public:
    composite_cmd_proxy();
    composite_cmd_proxy(const composite_cmd_proxy& other);
    composite_cmd_proxy& operator=(const composite_cmd_proxy& other);
    ~composite_cmd_proxy() override;

    // Keeps cmd.clone(); the caller keeps cmd.
    void add(const clonable_cmd& cmd) override;
    void clear() override;
    // Runs the commands in order, stopping at the first false (then false); empty is true.
    bool do_cmd() override;
    clonable_cmd* clone() const override;

  private:
    std::unique_ptr<composite_cmd_imp> imp_;
};
