#include "platform/ui/modal_run.h"

#include <utility>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>

namespace {

struct run
{
    QPointer<QDialog> dialog;
    std::function<void()> cancel;
};

std::vector<run>& runs()
{
    static std::vector<run> open;
    return open;
}

// A parentless dialog: shown as an ordinary top-level window, with a loop of its own that ends
// when the dialog is done (or destroyed).
int exec_unowned(QDialog& dialog)
{
    QPointer<QDialog> guard(&dialog);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    dialog.setWindowModality(Qt::NonModal);
    dialog.setResult(0);
    dialog.show();
    loop.exec(QEventLoop::DialogExec);
    return guard ? guard->result() : QDialog::Rejected;
}

} // namespace

int modal_run::exec(QDialog& dialog, std::function<void()> cancel, unowned rule)
{
    runs().push_back(run{&dialog, std::move(cancel)});
    int code = 0;
    if (dialog.parentWidget() || rule == unowned::blocks_program) {
        dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
        code = dialog.exec();
    } else {
        code = exec_unowned(dialog);
    }
    runs().pop_back();
    return code;
}

bool modal_run::cancel_innermost(const QWidget* keep)
{
    // A popup menu runs a loop of its own over whatever stands below it.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (runs().empty())
        return false;
    run& top = runs().back();
    if (!top.dialog || top.dialog == keep)
        return false;
    // A copy: the cancel may run a nested loop of its own (a box asking to confirm).
    std::function<void()> cancel = top.cancel;
    cancel();
    return true;
}

bool modal_run::is_innermost(const QWidget* dialog)
{
    return !runs().empty() && runs().back().dialog == dialog;
}
