/*
 * Shows the trigger board's counters, the distances worked out from them and the latest data-log
 * record. Everything on display passes through refresh(), which runs once when the dialog opens
 * and then at each timer tick while the live button is down. The timer id ties the parts together:
 * live_clicked() starts and stops that timer, on_timer() answers only to it, and both ways of
 * closing stop it first. The logger is optional, and without it the record fields show zeros.
 */
#include "station/ui/monitor/monitor_dlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/color_button.h"
#include "platform/ui/dialog_result.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/monitor/monitor_log_i.h"

namespace {

constexpr int live_id = 1071;
constexpr int offset_id = 1026;
constexpr int positioning_id = 1080;
// The first of ten consecutive ids, 1040 to 1049, one for each counter. The texts run alongside
// from 1052 to 1061, so neither run can grow without meeting other ids.
constexpr int first_value_id = 1040;
constexpr int first_text_id = 1052;
constexpr int frames_id = 1034;
constexpr int a_id = 1035;
constexpr int b_id = 1036;
constexpr int frames_inches_id = 1037;
constexpr int a_inches_id = 1038;
constexpr int b_inches_id = 1039;
constexpr int difference_id = 1073;
constexpr int first_record_id = 1064; // 1064 to 1070
constexpr int counters_box_id = 1081;
constexpr int frames_label_id = 1082;
constexpr int a_label_id = 1083;
constexpr int b_label_id = 1084;
constexpr int difference_label_id = 1085;
constexpr int record_box_id = 1086;
// Turns frames into lines, which the PPI setting then turns into inches.
constexpr double lines_per_frame = 128.0;

QString unsigned_text(std::uint32_t value)
{
    return QString::number(value);
}

QString inches_text(double inches)
{
    return dialog_texts::format(125, {inches});
}

} // namespace

// The live button is made here because the constructor sets its toggle mode and command;
// build_controls() only places it in the layout.
monitor_dlg::monitor_dlg(QWidget* parent)
    : CancelApplyDialogBase(template_id, parent), live_button_(new color_button(this))
{
    live_button_->set_toggle(true);
    add_control(live_id, live_button_);
    on_command(live_id, [this] { live_clicked(); });
    // The logger is looked up at the click, not captured here, since set_logger() runs only after
    // construction. Without a logger the button does nothing.
    on_command(offset_id, [this] {
        if (logger_)
            logger_->edit_offset();
    });
}

void monitor_dlg::build_controls()
{
    auto* layout = new QVBoxLayout(this);
    auto* positioning = new QLabel(this);
    add_control(positioning_id, positioning);
    layout->addWidget(positioning);

    auto* counters = new QGroupBox(this);
    add_control(counters_box_id, counters);
    auto* counter_grid = new QGridLayout(counters);
    // Row i shows the number i + 1, the raw count and its formatted text. Only the last two are
    // registered as controls, because refresh() rewrites them while the number stays fixed.
    for (int i = 0; i < 10; ++i) {
        auto* number = new QLabel(QString::number(i + 1), counters);
        auto* value = new QLabel(counters);
        auto* text = new QLabel(counters);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        add_control(first_value_id + i, value);
        add_control(first_text_id + i, text);
        counter_grid->addWidget(number, i, 0);
        counter_grid->addWidget(value, i, 1);
        counter_grid->addWidget(text, i, 2);
    }
    layout->addWidget(counters);

    auto* distances = new QGridLayout;
    // One row per distance: label, count, inches. The 0 marks an empty cell, as the difference
    // exists only in inches.
    const int rows[4][3] = {{frames_label_id, frames_id, frames_inches_id},
                            {a_label_id, a_id, a_inches_id},
                            {b_label_id, b_id, b_inches_id},
                            {difference_label_id, 0, difference_id}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (rows[row][column] == 0)
                continue;
            auto* label = new QLabel(this);
            add_control(rows[row][column], label);
            distances->addWidget(label, row, column);
        }
    }
    layout->addLayout(distances);

    auto* record = new QGroupBox(this);
    add_control(record_box_id, record);
    auto* record_row = new QHBoxLayout(record);
    for (int id = first_record_id; id <= first_record_id + 6; ++id) {
        auto* field = new QLabel(record);
        // Leaves room for the longest signed 32-bit number, so that the fields don't change width
        // as the values change.
        field->setMinimumWidth(
            field->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648")));
        add_control(id, field);
        record_row->addWidget(field);
    }
    layout->addWidget(record);

    auto* buttons = new QHBoxLayout;
    auto* offset = new QPushButton(this);
    add_control(offset_id, offset);
    buttons->addWidget(live_button_);
    buttons->addWidget(offset);
    buttons->addStretch(1);
    buttons->addWidget(&ok_button());
    buttons->addWidget(&cancel_button());
    layout->addLayout(buttons);
}

bool monitor_dlg::on_init_dialog()
{
    setWindowTitle(dialog_texts::title(template_id));
    // Only the fixed captions are set here. The labels that carry readings get their text from
    // refresh().
    for (int id :
         {live_id, offset_id, counters_box_id, frames_label_id, a_label_id, b_label_id,
          difference_label_id, record_box_id, static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        set_control_text(id, dialog_texts::control(template_id, id));
    CancelApplyDialogBase::on_init_dialog();
    apply_button_colors(*live_button_);
    // Fills the fields at once, so the dialog opens with current figures even though the live
    // button is not yet down.
    refresh();
    return true;
}

void monitor_dlg::live_clicked()
{
    // Keeps the id that set_timer() returns, because on_timer() compares with it and kill_timer()
    // needs it. Releasing the button leaves the last figures on display.
    if (live_button_->isChecked())
        timer_id_ = set_timer(timer_id_, refresh_ms);
    else
        kill_timer(timer_id_);
}

void monitor_dlg::on_timer(std::uint64_t id)
{
    if (id == timer_id_)
        refresh();
}

void monitor_dlg::on_ok()
{
    // Stopped before the base class handles the button, so that no further tick refreshes a dialog
    // that is closing.
    kill_timer(timer_id_);
    CancelApplyDialogBase::on_ok();
}

void monitor_dlg::on_cancel()
{
    kill_timer(timer_id_);
    CancelApplyDialogBase::on_cancel();
}

// Takes one sample of the counters and derives all counts and distances from it, so that the
// figures shown together belong to the same reading.
void monitor_dlg::refresh()
{
    camera_trigger_2 trigger;
    counter_sample sample;
    trigger.clear_sample(sample);
    trigger.read_counters(sample);

    const encoder_settings& settings = encoder_settings::global();
    double ppi = settings.ppi();
    // The PPI is cut to a whole number for display only; the distances below use the full value.
    set_control_text(positioning_id, QStringLiteral("Positioning: %1 %2 PPI")
                                         .arg(settings.standard() ? QStringLiteral("Standard")
                                                                  : QStringLiteral("Reversed"))
                                         .arg(static_cast<int>(settings.ppi())));
    for (int i = 0; i < 10; ++i) {
        set_control_text(first_value_id + i, unsigned_text(sample.values[i]));
        set_control_text(first_text_id + i,
                         dialog_texts::format(124, {std::int64_t(sample.values[i])}));
    }
    std::int32_t frames = trigger.count_3_4(sample);
    // For example, 100 frames at 200 PPI are 12800 lines, or 64 inches.
    double frame_inches = frames * lines_per_frame / ppi;
    // The counts are shown as unsigned but the inches come from the signed value, so a count of -1
    // reads 4294967295 beside a negative distance.
    set_control_text(frames_id, unsigned_text(static_cast<std::uint32_t>(frames)));
    set_control_text(frames_inches_id, inches_text(frame_inches));
    std::int32_t a = trigger.sixteenths_a(sample);
    set_control_text(a_id, unsigned_text(static_cast<std::uint32_t>(a)));
    set_control_text(a_inches_id, inches_text(a / 16.0));
    std::int32_t b = trigger.sixteenths_b(sample);
    set_control_text(b_id, unsigned_text(static_cast<std::uint32_t>(b)));
    set_control_text(b_inches_id, inches_text(b / 16.0));
    // The sum wraps in 32 bits, as the board's counts do.
    auto sum =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    // Both encoder counts are in sixteenths of an inch. With a and b at 520 each, the sum is 1040,
    // or 65 inches; against 64 inches of frames the difference is 1 inch.
    set_control_text(difference_id, inches_text(sum / 16.0 - frame_inches));

    // Starts with every field at zero, which is what shows when no logger is set.
    monitor_record record;
    if (logger_)
        record = logger_->latest_record();
    set_control_text(first_record_id, unsigned_text(record.type));
    // The display order differs from the struct's: b comes second and a fourth, after the
    // position.
    set_control_text(first_record_id + 1, unsigned_text(record.b));
    set_control_text(first_record_id + 2,
                     QString::number(static_cast<std::int32_t>(record.position)));
    set_control_text(first_record_id + 3, unsigned_text(record.a));
    set_control_text(first_record_id + 4, QString::number(record.offset));
    set_control_text(first_record_id + 5, unsigned_text(record.field_40));
    set_control_text(first_record_id + 6, unsigned_text(record.corrected));
}
