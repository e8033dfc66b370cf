/*
 * Initialises the flat look first, then calls the overridable position_window(), which does
 * nothing here.
 */
#include "station/ui/look/CommonDlg.h"

CommonDlg::CommonDlg(int template_id, QWidget* parent) : FlatDialogBase(template_id, parent) {}

bool CommonDlg::on_init_dialog()
{
    FlatDialogBase::on_init_dialog();
    position_window();
    return true;
}

void CommonDlg::position_window() {}
