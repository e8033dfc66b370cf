// File dialogs for opening and saving, behind a responder that tests replace. GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

class QWidget;

struct file_dialog_request
{
    QWidget* parent = nullptr;
    bool save = false;
    QString default_extension; // added to a name typed without one, "log"
    // The station's filter form: pairs of description and pattern separated by '|', ended by
    // "||", e.g. "Log Files (*.log)|*.log|All Files (*.*)|*.*||".
    QString filter;
    QString initial_name;
    bool hide_read_only = false;
    bool confirm_overwrite = false;
};

class file_dialog
{
  public:
    // The chosen full path, or nothing when the operator cancels.
    static std::optional<QString> run(const file_dialog_request& request);

    using responder = std::function<std::optional<QString>(const file_dialog_request&)>;
    static void set_responder(responder replacement);

    // The filter in Qt's form: one "description (patterns)" entry per pair; the patterns
    // of a pair are separated by ';' in the station's form.
    static QStringList qt_filters(const QString& filter);

  private:
    static std::optional<QString> run_real(const file_dialog_request& request);
};
