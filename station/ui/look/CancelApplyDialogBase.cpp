/*
 * Creates the two colour buttons and registers them under IDOK and IDCANCEL in the constructor,
 * then colours them once the base initialisation has run.
 */
#include "station/ui/look/CancelApplyDialogBase.h"

#include "platform/ui/color_button.h"
#include "platform/ui/dialog_result.h"

CancelApplyDialogBase::CancelApplyDialogBase(int template_id, QWidget* parent)
    : FlatDialogBase(template_id, parent), cancel_button_(new color_button(this)),
      ok_button_(new color_button(this))
{
    add_control(IDCANCEL, cancel_button_);
    add_control(IDOK, ok_button_);
}

bool CancelApplyDialogBase::on_init_dialog()
{
    FlatDialogBase::on_init_dialog();
    ok_color_ = 0x00FF00;
    button_text_color_ = 0;
    // Red sits in the low byte: 250 is 0x0000FA, a strong red without green or blue.
    cancel_color_ = 250;
    set_button_colors(*cancel_button_, cancel_color_, button_text_color_);
    set_button_colors(*ok_button_, ok_color_, button_text_color_);
    return true;
}
