// The flat look with a green OK and a red Cancel button, both with black text, in every
// state. Derived dialogs place ok_button() and cancel_button() in their layouts. GUI thread.
#pragma once

#include <cstdint>

#include "station/ui/look/FlatDialogBase.h"

class CancelApplyDialogBase : public FlatDialogBase
{
  public:
    CancelApplyDialogBase(int template_id, QWidget* parent);

    color_button& ok_button() { return *ok_button_; }
    color_button& cancel_button() { return *cancel_button_; }

  protected:
    bool on_init_dialog() override;

  private:
    // Children of the dialog, destroyed with it.
    color_button* cancel_button_;
    color_button* ok_button_;
    std::uint32_t ok_color_ = 0x00FF00;
    std::uint32_t button_text_color_ = 0;
    std::uint32_t cancel_color_ = 250;
};
