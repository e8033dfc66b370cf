/*
 * Stores the latest text and colour; a change only schedules the repaint that draws them.
 */
#include "station/ui/maindlg/status_panel.h"

#include <QPainter>

#include "platform/ui/colorref.h"

status_panel::status_panel(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(fontMetrics().height() * 2);
}

void status_panel::set_state(const QString& text, std::uint32_t colorref)
{
    // Repeating the current state schedules no repaint.
    if (text == text_ && colorref == color_)
        return;
    text_ = text;
    color_ = colorref;
    update();
}

QSize status_panel::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 40, fontMetrics().height() * 2};
}

void status_panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Filled first, or it would cover the text; the initial 0x2020FF has 0xFF in its low byte, so
    // it shows red.
    painter.fillRect(rect(), colorref_to_qcolor(color_));
    // The default text colour of a window, not the dialog's white: the panel is light.
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop, text_);
}
