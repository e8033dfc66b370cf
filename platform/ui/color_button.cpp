#include "platform/ui/color_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include "platform/ui/colorref.h"

namespace {

// The system's button face and text until a caller sets its own.
constexpr std::uint32_t default_face = 0xF0F0F0;
constexpr std::uint32_t default_text = 0x000000;
constexpr int padding_x = 12;
constexpr int padding_y = 6;

} // namespace

color_button::color_button(QWidget* parent)
    : QAbstractButton(parent), colors_{default_face, default_text, default_face,
                                       default_text, default_face, default_text}
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void color_button::set_color(color_slot slot, std::uint32_t colorref, bool repaint)
{
    colors_[slot] = colorref;
    if (repaint)
        update();
}

void color_button::set_flat(bool flat, bool repaint)
{
    flat_ = flat;
    if (repaint)
        update();
}

void color_button::set_toggle(bool toggle)
{
    setCheckable(toggle);
}

QSize color_button::sizeHint() const
{
    QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    return QSize(text.width() + 2 * padding_x, text.height() + 2 * padding_y);
}

QSize color_button::minimumSizeHint() const
{
    return sizeHint();
}

bool color_button::pressed_look() const
{
    return isDown() || (isCheckable() && isChecked());
}

void color_button::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void color_button::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QColor color_button::text_color(color_slot slot) const
{
    // Greyed as the platform's own push buttons grey their text; the face keeps the caller's
    // colour, so a disabled button still shows which button it is.
    if (!isEnabled())
        return QApplication::palette("QPushButton").color(QPalette::Disabled, QPalette::ButtonText);
    return colorref_to_qcolor(colors_[slot]);
}

void color_button::paintEvent(QPaintEvent*)
{
    // A disabled button neither lights up under the mouse nor shows the focus.
    const bool enabled = isEnabled();
    const bool pressed = enabled && pressed_look();
    const bool lit = pressed || (enabled && hovered_);
    color_slot background = background_normal;
    color_slot foreground = text_normal;
    if (lit) {
        background = background_hover;
        foreground = text_hover;
    } else if (enabled && hasFocus()) {
        background = background_focus;
        foreground = text_focus;
    }
    QPainter painter(this);
    QRect area = rect();
    painter.fillRect(area, colorref_to_qcolor(colors_[background]));
    if (!flat_ || lit) {
        // A one-pixel edge, raised or sunk; the face inside keeps the slot's exact colour.
        QColor light = Qt::white;
        QColor dark = QColor(64, 64, 64);
        if (pressed)
            std::swap(light, dark);
        painter.setPen(light);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(dark);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    QRect text_area = area.adjusted(2, 2, -2, -2);
    if (pressed)
        text_area.translate(1, 1);
    const QColor text = text_color(foreground);
    painter.setPen(text);
    painter.setFont(font());
    painter.drawText(text_area, Qt::AlignCenter | Qt::TextShowMnemonic, this->text());
    if (enabled && hasFocus()) {
        painter.setPen(QPen(text, 1, Qt::DotLine));
        painter.drawRect(area.adjusted(3, 3, -4, -4));
    }
}
