/*
 * Asks the operator for a change to the data log's offset, entered as feet, inches and sixteenths
 * of an inch with a plus or minus sign. Opening the dialog shows the current offset split into the
 * same units and fills the fields from the members. OK checks each field and then the resulting
 * offset, and only when all pass does it store the entry and close. delta() turns the stored entry
 * into signed sixteenths, so a refused entry never reaches it.
 */
#include "station/ui/monitor/offset_dlg.h"

#include <cstdlib>
#include <limits>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "station/ui/look/dialog_texts.h"

namespace {

constexpr int feet_id = 1023;
constexpr int inches_id = 1024;
constexpr int sixteenths_id = 1025;
constexpr int plus_id = 1028;
constexpr int minus_id = 1029;
constexpr int current_id = 1030;
constexpr int feet_label_id = 1031;
constexpr int inches_label_id = 1032;
constexpr int sixteenths_label_id = 1033;
// Offsets are counted in sixteenths of an inch: 12 inches of 16 units make a foot. The 64-bit type
// also makes the products below 64 bits wide.
constexpr std::int64_t units_per_foot = 192;
constexpr std::int64_t units_per_inch = 16;

} // namespace

offset_dlg::offset_dlg(QWidget* parent) : dialog_base(template_id, parent) {}

// For 2 feet, 3 inches and 5 sixteenths the size is 384 + 48 + 5 = 437, returned as -437 when the
// sign is 1.
std::int64_t offset_dlg::delta() const
{
    std::int64_t size = feet_ * units_per_foot + inches_ * units_per_inch + sixteenths_;
    return sign_ == 1 ? -size : size;
}

void offset_dlg::build_controls()
{
    auto* layout = new QVBoxLayout(this);
    auto* current = new QLabel(this);
    add_control(current_id, current);
    layout->addWidget(current);
    auto* grid = new QGridLayout;
    const int fields[3][2] = {{feet_label_id, feet_id},
                              {inches_label_id, inches_id},
                              {sixteenths_label_id, sixteenths_id}};
    for (int column = 0; column < 3; ++column) {
        auto* label = new QLabel(this);
        auto* edit = new QLineEdit(this);
        // Ten digits are enough for 4294967295, the largest number of feet that on_ok() accepts.
        edit->setMaxLength(10);
        add_control(fields[column][0], label);
        add_control(fields[column][1], edit);
        grid->addWidget(label, 0, column);
        grid->addWidget(edit, 1, column);
    }
    layout->addLayout(grid);
    auto* signs = new QHBoxLayout;
    auto* plus = new QRadioButton(this);
    auto* minus = new QRadioButton(this);
    add_control(plus_id, plus);
    add_control(minus_id, minus);
    signs->addWidget(plus);
    signs->addWidget(minus);
    layout->addLayout(signs);
    add_ok_cancel_row(layout);
}

bool offset_dlg::on_init_dialog()
{
    setWindowTitle(dialog_texts::title(template_id));
    for (int id : {feet_label_id, inches_label_id, sixteenths_label_id, plus_id, minus_id,
                   static_cast<int>(IDOK), static_cast<int>(IDCANCEL)})
        set_control_text(id, dialog_texts::control(template_id, id));
    set_control_text(feet_id, QString::number(feet_));
    set_control_text(inches_id, QString::number(inches_));
    set_control_text(sixteenths_id, QString::number(sixteenths_));
    set_checked(sign_ == 1 ? minus_id : plus_id, true);
    // In 64 bits: the magnitude of the lowest 32-bit offset does not fit 32 bits.
    std::int64_t v = std::llabs(static_cast<std::int64_t>(current_));
    // Splits the magnitude from the largest unit down: 437 gives 2 feet, the remaining 53 give 3
    // inches, and 5 sixteenths are left. The sign is shown separately, so the three parts are
    // never negative.
    std::int64_t feet = v / units_per_foot;
    std::int64_t inches = (v - feet * units_per_foot) / units_per_inch;
    std::int64_t sixteenths = v - feet * units_per_foot - inches * units_per_inch;
    set_control_text(current_id, dialog_texts::format(102, {char16_t(current_ < 0 ? u'-' : u'+'),
                                                            feet, inches, sixteenths}));
    return true;
}

// Reads one field as a whole number from low to high. Empty text, letters or a minus sign fail the
// conversion and are refused like a number out of range: the operator sees the allowed range and
// the focus returns to that field. The output is written only on success.
bool offset_dlg::take_field(int id, std::uint32_t low, std::uint32_t high, std::uint32_t& out)
{
    bool ok = false;
    qulonglong value = control_text(id).trimmed().toULongLong(&ok);
    if (!ok || value < low || value > high) {
        message_box::show(
            this, QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high),
            windowTitle(), MB_OK | MB_ICONWARNING);
        if (QWidget* field = control(id))
            field->setFocus();
        return false;
    }
    out = static_cast<std::uint32_t>(value);
    return true;
}

void offset_dlg::on_ok()
{
    std::uint32_t feet = 0;
    std::uint32_t inches = 0;
    std::uint32_t sixteenths = 0;
    // The checks stop at the first bad field, so the operator gets one message at a time. Inches
    // end at 11 and sixteenths at 15 because larger amounts belong in the next unit up. Returning
    // leaves the dialog open.
    if (!take_field(feet_id, 0, std::numeric_limits<std::uint32_t>::max(), feet) ||
        !take_field(inches_id, 0, 11, inches) || !take_field(sixteenths_id, 0, 15, sixteenths))
        return;
    int sign = is_checked(minus_id) ? 1 : 0;
    // The same sum as in delta(), but from the new values, since the members must still hold the
    // earlier entry if this one is refused.
    std::int64_t size = feet * units_per_foot + inches * units_per_inch + sixteenths;
    // Worked out in 64 bits so that the range check sees the true result: 2147483600 plus one foot
    // is 2147483792, above the limit of 2147483647, and is refused instead of wrapping.
    std::int64_t result = current_ + (sign == 1 ? -size : size);
    // The data log keeps its offset in 32 bits: a change that would leave that range is
    // refused here, while the operator can still correct it.
    if (result < std::numeric_limits<std::int32_t>::min() ||
        result > std::numeric_limits<std::int32_t>::max()) {
        message_box::show(this,
                          QStringLiteral("The offset would leave its range (%1 to %2).")
                              .arg(std::numeric_limits<std::int32_t>::min())
                              .arg(std::numeric_limits<std::int32_t>::max()),
                          windowTitle(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Stored together, after the last check that can refuse the entry.
    feet_ = feet;
    inches_ = inches;
    sixteenths_ = sixteenths;
    sign_ = sign;
    end_dialog(IDOK);
}
