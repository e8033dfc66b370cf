/*
 * Lets the operator edit a level and a file path on screen and passes them to the process-wide
 * logger only on OK. The slider and the path box hold the pending values; moving the slider,
 * clicking a level's label or browsing changes nothing outside the dialog. OK validates the path
 * first, then applies a changed level, then a changed path, each to the logger and the registry
 * together. The controls have to be built before on_init_dialog fills them, and set_level and
 * get_level use the slider without a null test.
 */
#include "station/ui/dialogs/LoggerDlg.h"

#include <array>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/ui/dialog_result.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "station/core/log/file_logger.h"
#include "station/core/registry/registry.h"
#include "station/ui/look/dialog_texts.h"

namespace {

constexpr int slider_id = 1003;
constexpr int path_id = 1011;
constexpr int browse_id = 1012;
constexpr int path_label_id = 1013;
constexpr int max_level = 6;
// The labels of the levels 0 (NONE) to 6 (TRACE).
constexpr std::array<int, 7> level_labels{1004, 1010, 1009, 1008, 1007, 1006, 1005};

QString path_of_logger()
{
    // Read up to the terminating zero, so the logger's buffer must hold one; store_path writes it.
    const char16_t* path = file_logger::instance().path();
    return QString::fromUtf16(path);
}

} // namespace

LoggerDlg::LoggerDlg(QWidget* parent) : CommonDlg(template_id, parent)
{
    set_name(QStringLiteral("LoggerDlg"));
    path_text_ = path_of_logger();
}

void LoggerDlg::build_controls()
{
    auto* layout = new QVBoxLayout(this);
    auto* levels = new QGridLayout;
    level_slider_ = new QSlider(Qt::Vertical, this);
    add_control(slider_id, level_slider_);
    // The slider's top is its maximum, position 6: level 0, NONE; TRACE at the bottom.
    levels->addWidget(level_slider_, 0, 0, static_cast<int>(level_labels.size()), 1);
    // The index is both the level and the grid row, which keeps each label beside its slider
    // position: level 2 is label 1009 in row 2, slider position 4.
    for (std::size_t level = 0; level < level_labels.size(); ++level) {
        auto* label = new QLabel(this);
        add_control(level_labels[level], label);
        levels->addWidget(label, static_cast<int>(level), 1);
    }
    layout->addLayout(levels);
    auto* path_row = new QHBoxLayout;
    auto* path_label = new QLabel(this);
    auto* path = new QLineEdit(this);
    auto* browse = new QPushButton(this);
    path->setMinimumWidth(path->fontMetrics().averageCharWidth() * 40);
    add_control(path_label_id, path_label);
    add_control(path_id, path);
    add_control(browse_id, browse);
    path_row->addWidget(path_label);
    path_row->addWidget(path, 1);
    path_row->addWidget(browse);
    layout->addLayout(path_row);
    add_ok_cancel_row(layout);
    on_command(IDOK, [this] { OnBnClickedOk(); });
    on_command(browse_id, [this] { OnBnClickedBrowse(); });
}

bool LoggerDlg::on_init_dialog()
{
    setWindowTitle(dialog_texts::title(template_id));
    for (int id : level_labels)
        set_control_text(id, dialog_texts::control(template_id, id));
    for (int id : {path_label_id, browse_id, static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        set_control_text(id, dialog_texts::control(template_id, id));
    CommonDlg::on_init_dialog();
    // The range comes before the level because set_level subtracts from maximum(), and a new
    // QSlider has 99 there: level 2 would become 97, then be cut to 6, which reads as level 0.
    level_slider_->setRange(0, max_level);
    set_level(file_logger::instance().level());
    set_control_text(path_id, path_text_);
    return true;
}

void LoggerDlg::set_level(std::uint32_t level)
{
    // A level above 6 gives a negative position, which QSlider clamps to 0, so 9 shows as level 6.
    level_slider_->setValue(level_slider_->maximum() - static_cast<int>(level));
}

std::uint32_t LoggerDlg::get_level() const
{
    return static_cast<std::uint32_t>(max_level - level_slider_->value());
}

void LoggerDlg::on_lbutton_up(QPoint global)
{
    for (std::size_t level = 0; level < level_labels.size(); ++level) {
        QWidget* label = control(level_labels[level]);
        QRect screen(label->mapToGlobal(QPoint(0, 0)), label->size());
        if (screen.contains(global)) {
            set_level(static_cast<std::uint32_t>(level));
            break;
        }
    }
}

void LoggerDlg::OnBnClickedBrowse()
{
    file_dialog_request request;
    request.parent = this;
    request.save = true;
    request.default_extension = QStringLiteral("log");
    request.filter = QStringLiteral("Log Files (*.log)|*.log|All Files (*.*)|*.*||");
    request.hide_read_only = true;
    request.confirm_overwrite = true;
    std::optional<QString> chosen = file_dialog::run(request);
    if (!chosen)
        return;
    // Only the box and path_text_ change here; the logger keeps its old file until OK.
    path_text_ = *chosen;
    set_control_text(path_id, path_text_);
}

void LoggerDlg::OnBnClickedOk()
{
    // Outer white space is removed before the length is measured, so it does not count: 259 units
    // pass and 260 are refused, which leaves room for the terminating zero.
    QString path = control_text(path_id).trimmed();
    // Checked before anything is stored, so that a refused path leaves the setting and the
    // registry as they were, whatever the operator does next.
    if (path.size() >= path_limit) {
        message_box::show(
            this,
            QStringLiteral("The path is too long: at most %1 characters.").arg(path_limit - 1),
            windowTitle(), MB_OK | MB_ICONWARNING);
        return;
    }
    file_logger& logger = file_logger::instance();
    std::uint32_t level = get_level();
    if (level != logger.level()) {
        logger.set_level(level);
        registry_set_program_dword(u"LogLevel", level);
    }
    path_text_ = path;
    store_path(path);
    end_dialog(IDOK);
}

bool LoggerDlg::store_path(const QString& path)
{
    // The comparison is exact, so a path differing only in case is stored again. False means
    // unchanged, not failed.
    if (path == path_of_logger())
        return false;
    char16_t* field = file_logger::instance().path();
    const auto* units = reinterpret_cast<const char16_t*>(path.utf16());
    std::copy(units, units + path.size(), field);
    field[path.size()] = u'\0';
    // The size is in bytes and includes the zero: a path of 5 units gives (5 + 1) * 2 = 12.
    registry_set_program_string(u"LogFile", field,
                                static_cast<std::uint32_t>((path.size() + 1) * sizeof(char16_t)));
    return true;
}
