/*
 * Keeps a range, a position, colours and a caption, and paints the bar from them. Each setter
 * stores its value and calls update(), which only schedules a repaint, so several changes in a row
 * can share one. Painting asks filled_width() and shown_text() for the current state, so nothing
 * derived is cached.
 */
#include "platform/ui/text_progress_bar.h"

#include <algorithm>

#include <QPainter>

#include "platform/ui/colorref.h"

text_progress_bar::text_progress_bar(QWidget* parent) : QWidget(parent) {}

void text_progress_bar::set_range(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
    // std::clamp needs ordered bounds, hence min and max for a reversed range. Narrowing 0..100 to
    // 0..50 at position 80 moves the position to 50.
    pos_ = std::clamp(pos_, std::min(lower_, upper_), std::max(lower_, upper_));
    update();
}

int text_progress_bar::set_pos(int pos)
{
    int previous = pos_;
    pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
    update();
    return previous;
}

void text_progress_bar::set_bar_color(std::uint32_t colorref)
{
    bar_color_ = colorref;
    update();
}

void text_progress_bar::set_background_color(std::uint32_t colorref)
{
    background_color_ = colorref;
    update();
}

void text_progress_bar::set_text_color(std::uint32_t colorref)
{
    text_color_ = colorref;
    update();
}

void text_progress_bar::set_text_on_bar_color(std::uint32_t colorref)
{
    text_on_bar_color_ = colorref;
    update();
}

void text_progress_bar::set_show_percent(bool show)
{
    show_percent_ = show;
    update();
}

void text_progress_bar::set_window_text(const QString& text)
{
    window_text_ = text;
    update();
}

QString text_progress_bar::shown_text() const
{
    if (!show_percent_)
        return window_text_;
    long long span = static_cast<long long>(upper_) - lower_;
    // Measured from the lower end: range 100..300 at 200 gives 100 * 100 / 200 = 50. A reversed
    // range works too, as both differences are negative.
    long long percent = span == 0 ? 0 : (static_cast<long long>(pos_) - lower_) * 100 / span;
    return QString::number(percent) + QLatin1Char('%');
}

int text_progress_bar::filled_width() const
{
    long long span = static_cast<long long>(upper_) - lower_;
    if (span == 0)
        return 0;
    // Multiplies before dividing, in 64 bits, to keep precision without int overflow: 52 of 0..100
    // at width 200 gives 104.
    return static_cast<int>((static_cast<long long>(pos_) - lower_) * width() / span);
}

QSize text_progress_bar::sizeHint() const
{
    QSize text = fontMetrics().size(0, QStringLiteral("100%"));
    return QSize(text.width() * 3, text.height() + 6);
}

void text_progress_bar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    int filled = filled_width();
    QRect bar(0, 0, filled, height());
    QRect rest(filled, 0, width() - filled, height());
    painter.fillRect(bar, colorref_to_qcolor(bar_color_));
    painter.fillRect(rest, colorref_to_qcolor(background_color_));
    QString text = shown_text();
    painter.setFont(font());
    // The text is drawn twice, clipped to each part, so it stays readable where the bar ends.
    painter.setClipRect(bar);
    painter.setPen(colorref_to_qcolor(text_on_bar_color_));
    // Both passes centre in the whole widget, not in their part, so the two halves of a glyph meet
    // at the boundary.
    painter.drawText(rect(), Qt::AlignCenter, text);
    painter.setClipRect(rest);
    painter.setPen(colorref_to_qcolor(text_color_));
    painter.drawText(rect(), Qt::AlignCenter, text);
}
