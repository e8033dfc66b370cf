// The dialog base of the main, logger and options dialogs: the flat look, then a chance for
// the dialog to place its window. GUI thread only.
#pragma once

#include <QString>

#include "station/ui/look/FlatDialogBase.h"

class CommonDlg : public FlatDialogBase
{
  public:
    CommonDlg(int template_id, QWidget* parent);

    // The dialog's class name ("LoggerDlg", "OptionsDlg"); "CommonDlg" unless a derived
    // dialog sets its own.
    const QString& name() const { return name_; }

  protected:
    bool on_init_dialog() override;
    // Called at the end of the initialisation; the base leaves the window where it is.
    virtual void position_window();
    void set_name(const QString& name) { name_ = name; }

  private:
    QString name_ = QStringLiteral("CommonDlg");
};
