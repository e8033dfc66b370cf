/*
 * Shows two dependent check boxes over settings that live elsewhere and writes them back, with
 * their registry copies, only on OK while no recording runs. The constructor fixes the note,
 * on_init_dialog loads the boxes and update_controls keeps the second consistent with the first,
 * at opening and after a click. The view's pointers are read and written directly, so their
 * targets must outlive the dialog, and recordings must hold a callable because the constructor
 * already calls it.
 */
#include "station/ui/dialogs/OptionsDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/colorref.h"
#include "platform/ui/dialog_result.h"
#include "station/core/registry/registry.h"
#include "station/ui/look/dialog_texts.h"

namespace {

constexpr int create_id = 1075;
constexpr int compress_id = 1076;
constexpr int note_id = 1077;
constexpr std::uint32_t note_color = 255;

} // namespace

OptionsDlg::OptionsDlg(video_settings_view settings, QWidget* parent)
    : CommonDlg(template_id, parent), settings_(settings)
{
    set_name(QStringLiteral("OptionsDlg"));
    // A running recording takes precedence over missing compression; the note is not refreshed if
    // a recording starts later.
    if (recording())
        note_text_ = dialog_texts::string(128);
    else if (!*settings_.compression_available)
        note_text_ = dialog_texts::string(130);
}

void OptionsDlg::build_controls()
{
    auto* layout = new QVBoxLayout(this);
    create_check_ = new QCheckBox(this);
    compress_check_ = new QCheckBox(this);
    auto* note = new QLabel(this);
    note->setWordWrap(true);
    note->setMinimumWidth(note->fontMetrics().averageCharWidth() * 40);
    add_control(create_id, create_check_);
    add_control(compress_id, compress_check_);
    add_control(note_id, note);
    layout->addWidget(create_check_);
    layout->addWidget(compress_check_);
    layout->addWidget(note);
    add_ok_cancel_row(layout);
    on_command(create_id, [this] { update_controls(true); });
    on_command(IDOK, [this] { OnBnClickedOk(); });
}

bool OptionsDlg::on_init_dialog()
{
    setWindowTitle(dialog_texts::title(template_id));
    for (int id : {create_id, compress_id, static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        set_control_text(id, dialog_texts::control(template_id, id));
    set_control_text(note_id, note_text_);
    CommonDlg::on_init_dialog();
    create_check_->setChecked(*settings_.create != 0);
    compress_check_->setChecked(*settings_.compress != 0 && *settings_.compression_available != 0);
    update_controls(false);
    return true;
}

void OptionsDlg::update_controls(bool clicked)
{
    if (recording()) {
        create_check_->setEnabled(false);
        compress_check_->setEnabled(false);
        return;
    }
    if (!create_check_->isChecked() || !*settings_.compression_available) {
        compress_check_->setChecked(false);
        compress_check_->setEnabled(false);
        return;
    }
    // Turning creation on by hand ticks compression too, even when the stored value is 0; at
    // opening clicked is false, so a stored 0 stays unticked.
    compress_check_->setChecked(*settings_.compress != 0 || clicked);
    compress_check_->setEnabled(true);
}

void OptionsDlg::OnBnClickedOk()
{
    // Counted again here, not taken from the opening: a recording the host started since
    // then must not have its settings changed under it.
    if (!recording()) {
        *settings_.create = create_check_->isChecked() ? 1 : 0;
        registry_set_program_dword(u"VideoCreate", *settings_.create);
        *settings_.compress = compress_check_->isChecked() ? 1 : 0;
        registry_set_program_dword(u"VideoCompress", *settings_.compress);
        stored_ = true;
    }
    // Closes with IDOK even when nothing was stored; stored() tells the difference.
    end_dialog(IDOK);
}

bool OptionsDlg::ctl_color(QWidget* control, control_kind)
{
    // This dialog keeps the system's colours; only the note is red.
    use_default_colors(control);
    // Finds the note by its object name, which has to be the id in decimal, "1077". The palette is
    // read after the reset above, so only the text colour differs from the default.
    if (control->objectName() == QString::number(note_id)) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, colorref_to_qcolor(note_color));
        control->setPalette(palette);
    }
    return false;
}
