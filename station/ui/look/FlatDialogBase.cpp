/*
 * Colours a dialog and its controls through Qt palettes when the dialog is initialised, and again
 * when color_controls() is called. color_controls() walks the child widgets, kind_of() sorts them
 * by Qt class, and the virtual ctl_color() sets the palette for that kind. Owner-drawn buttons
 * take a separate path, set_button_colors(), which fills six colour slots. Both paths start from
 * the background and text colours kept in the dialog.
 */
#include "station/ui/look/FlatDialogBase.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTextEdit>

#include "platform/ui/color_button.h"
#include "platform/ui/colorref.h"

FlatDialogBase::FlatDialogBase(int template_id, QWidget* parent) : dialog_base(template_id, parent)
{
}

// The colouring is started here because ctl_color() is virtual: a call from the base constructor
// would not reach a derived override.
bool FlatDialogBase::on_init_dialog()
{
    background_color_ = 0x666666;
    text_color_ = 0xFFFFFF;
    // ctl_color() reads the background from this brush, not from background_color_, so it must be
    // filled before color_controls() runs; a default QBrush is black. 0x666666 is three equal
    // bytes of 102, so channel order does not matter.
    background_brush_ = QBrush(colorref_to_qcolor(background_color_));
    color_controls();
    return true;
}

FlatDialogBase::control_kind FlatDialogBase::kind_of(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget))
        return kind_scroll_bar;
    // QMessageBox derives from QDialog, so it must be tested before QDialog below or it would come
    // out as kind_dialog.
    if (qobject_cast<const QMessageBox*>(widget))
        return kind_message_box;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return kind_edit;
    if (qobject_cast<const QListView*>(widget))
        return kind_list_box;
    if (qobject_cast<const QAbstractButton*>(widget))
        return kind_button;
    // Sliders colour themselves as static controls do.
    if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QGroupBox*>(widget) ||
        qobject_cast<const QSlider*>(widget))
        return kind_static;
    if (qobject_cast<const QDialog*>(widget))
        return kind_dialog;
    // Progress bars and plain container widgets end here, and so does null, since qobject_cast of
    // null gives null.
    return kind_other;
}

// The walk starts at the parent, so the widget's own kind does not count, and kind_other ancestors
// are passed over. A list's viewport finds the QListView above it and gives true; a line edit
// placed directly in the dialog gives false. A group box is kind_static, so controls inside one
// give true as well.
bool FlatDialogBase::inside_colored_control(const QWidget* widget) const
{
    // The parts of a compound control (a list's viewport, a spin box's editor) take the
    // control's colours from it.
    for (const QWidget* up = widget->parentWidget(); up && up != this; up = up->parentWidget()) {
        if (kind_of(up) != kind_other)
            return true;
    }
    return false;
}

void FlatDialogBase::color_controls()
{
    ctl_color(this, kind_dialog);
    for (QWidget* child : findChildren<QWidget*>()) {
        control_kind kind = kind_of(child);
        // Scroll bars are let through even inside a list or text field; skipped, they would
        // inherit the grey of the control around them.
        if (kind == kind_scroll_bar || !inside_colored_control(child))
            ctl_color(child, kind);
    }
}

bool FlatDialogBase::ctl_color(QWidget* control, control_kind kind)
{
    QColor background = background_brush_.color();
    QColor text = colorref_to_qcolor(text_color_);
    switch (kind) {
    case kind_message_box:
    case kind_edit:
    case kind_list_box:
    case kind_button:
    case kind_static: {
        QPalette palette = control->palette();
        for (QPalette::ColorRole role :
             {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
            palette.setColor(role, background);
        // A disabled control keeps the flat background but the platform's greyed text, so that
        // it does not look as if it took clicks.
        const QPalette system = QApplication::palette(control);
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            // setColor() without a group writes all three groups, the disabled one included, so
            // the text roles are set group by group.
            palette.setColor(QPalette::Active, role, text);
            palette.setColor(QPalette::Inactive, role, text);
            palette.setColor(QPalette::Disabled, role, system.color(QPalette::Disabled, role));
        }
        control->setPalette(palette);
        control->setAutoFillBackground(true);
        return true;
    }
    case kind_dialog: {
        // Only the background: the dialog's text colour is left alone.
        QPalette palette = control->palette();
        // Child widgets inherit this role unless they set their own, which is why the default
        // branch has to set system colours explicitly.
        palette.setColor(QPalette::Window, background);
        control->setPalette(palette);
        control->setAutoFillBackground(true);
        return true;
    }
    default:
        use_default_colors(control);
        return false;
    }
}

void FlatDialogBase::use_default_colors(QWidget* control)
{
    // Every role is set one by one, so that none is inherited from the dialog.
    QPalette system = QApplication::palette(control);
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            auto g = static_cast<QPalette::ColorGroup>(group);
            auto r = static_cast<QPalette::ColorRole>(role);
            // setBrush() marks the role as set in this palette, and setPalette() takes only
            // unmarked roles from the parent.
            palette.setBrush(g, r, system.brush(g, r));
        }
    }
    control->setPalette(palette);
}

void FlatDialogBase::apply_button_colors(color_button& button)
{
    set_button_colors(button, background_color_, text_color_);
}

void FlatDialogBase::set_button_colors(color_button& button, std::uint32_t background,
                                       std::uint32_t text)
{
    // Only the last call below passes true, so a further slot belongs before it.
    button.set_flat(false, false);
    button.set_color(color_button::background_hover, background, false);
    button.set_color(color_button::text_hover, text, false);
    button.set_color(color_button::background_normal, background, false);
    button.set_color(color_button::text_normal, text, false);
    button.set_color(color_button::background_focus, background, false);
    button.set_color(color_button::text_focus, text, true);
}
