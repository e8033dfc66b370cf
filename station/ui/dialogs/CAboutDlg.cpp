/*
 * Builds and fills an information box whose version line is settled at construction and only
 * copied to its label when the dialog is initialised. build_controls must have registered the
 * labels and the button before on_init_dialog, since the texts are set by control id. A
 * double-click runs a second dialog modally from inside the handler, so that call returns only
 * after the logger has closed.
 */
#include "station/ui/dialogs/CAboutDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/dialog_result.h"
#include "station/ui/dialogs/LoggerDlg.h"
#include "station/ui/look/dialog_texts.h"

namespace {

constexpr int version_id = 1074;
// The product name; a double-click on it is the hidden way to the logger dialog.
constexpr int product_id = 1078;

} // namespace

CAboutDlg::CAboutDlg() : CAboutDlg(program_version()) {}

CAboutDlg::CAboutDlg(std::optional<file_version> version) : dialog_base(template_id, nullptr)
{
    if (version) {
        const file_version& v = *version;
        version_text_ = dialog_texts::format(104, {std::uint64_t(v[0]), std::uint64_t(v[1]),
                                                   std::uint64_t(v[2]), std::uint64_t(v[3])});
    }
}

std::optional<CAboutDlg::file_version> CAboutDlg::program_version()
{
#if defined(KELVANE_VERSION_MAJOR)
    // Only the major macro is tested, so the build has to define all four together or this line
    // does not compile.
    return file_version{KELVANE_VERSION_MAJOR, KELVANE_VERSION_MINOR, KELVANE_VERSION_PATCH,
                        KELVANE_VERSION_TWEAK};
#else
    return std::nullopt;
#endif
}

void CAboutDlg::build_controls()
{
    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* product = new QLabel(this);
    auto* version = new QLabel(this);
    auto* ok = new QPushButton(this);
    add_control(product_id, product);
    add_control(version_id, version);
    add_control(IDOK, ok);
    texts->addWidget(product);
    texts->addWidget(version);
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    layout->addWidget(ok, 0, Qt::AlignTop);
}

bool CAboutDlg::on_init_dialog()
{
    setWindowTitle(dialog_texts::title(template_id));
    set_control_text(product_id, dialog_texts::control(template_id, product_id));
    set_control_text(IDOK, dialog_texts::control(template_id, IDOK));
    set_control_text(version_id, version_text_);
    return true;
}

void CAboutDlg::on_lbutton_dblclk(QPoint global)
{
    // The point is in screen coordinates, so the label's rectangle is moved to the screen before
    // the test; it covers the whole label, not just the letters.
    QWidget* product = control(product_id);
    QRect screen(product->mapToGlobal(QPoint(0, 0)), product->size());
    if (!screen.contains(global))
        return;
    // Owned by the about box, as the active window owns a dialog opened without one: the box
    // behind it takes no input until the logger closes.
    LoggerDlg logger(this);
    logger.run_modal();
}
