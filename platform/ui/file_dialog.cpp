/*
 * Answers a request for a file name through the responder if one is set, otherwise through a Qt
 * file dialog run by modal_run, and gives an absolute path or nothing. The filter string is
 * rewritten into Qt's form only for the real dialog; a responder gets the request as it came.
 */
#include "platform/ui/file_dialog.h"

#include <utility>

#include <QFileDialog>
#include <QFileInfo>

#include "platform/ui/modal_run.h"

namespace {

file_dialog::responder& current_responder()
{
    static file_dialog::responder current;
    return current;
}

} // namespace

std::optional<QString> file_dialog::run(const file_dialog_request& request)
{
    if (current_responder()) {
        // A copy, so a responder that calls set_responder does not destroy itself while running.
        responder run = current_responder();
        return run(request);
    }
    return run_real(request);
}

void file_dialog::set_responder(responder replacement)
{
    current_responder() = std::move(replacement);
}

QStringList file_dialog::qt_filters(const QString& filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // "Logs|*.log;*.txt||" splits into "Logs", "*.log;*.txt" and two empty parts: the first pair
    // becomes "Logs (*.log *.txt)" and the empty description at i = 2 ends the loop. A last part
    // without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of the entry.
        if (parts[i].contains(QLatin1Char('(')))
            result << parts[i];
        else
            result << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

std::optional<QString> file_dialog::run_real(const file_dialog_request& request)
{
    QFileDialog dialog(request.parent);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.default_extension);
    dialog.setNameFilters(qt_filters(request.filter));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
    if (!request.initial_name.isEmpty())
        dialog.selectFile(request.initial_name);
    if (modal_run::exec(dialog, [&dialog] { dialog.reject(); }) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().front()).absoluteFilePath();
}
