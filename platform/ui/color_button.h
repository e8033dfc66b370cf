// An owner-drawn push button with six colour slots (background and text for the hovered or
// pressed, the normal and the focused state), a flat flag and a toggle mode. Painted by us:
// the colours given are the colours on the screen; a disabled button keeps its normal face
// and greys its text. GUI thread only.
#pragma once

#include <array>
#include <cstdint>

#include <QAbstractButton>
#include <QColor>

class color_button : public QAbstractButton
{
  public:
    enum color_slot : int
    {
        background_hover = 0, // also while pressed
        text_hover = 1,
        background_normal = 2,
        text_normal = 3,
        background_focus = 4,
        text_focus = 5,
    };

    explicit color_button(QWidget* parent = nullptr);

    // Colours are 0x00BBGGRR values.
    void set_color(color_slot slot, std::uint32_t colorref, bool repaint = true);
    std::uint32_t color(color_slot slot) const { return colors_[slot]; }
    // A flat button draws no raised edge.
    void set_flat(bool flat, bool repaint = true);
    bool flat() const { return flat_; }
    // In toggle mode a click latches the button down until the next click.
    void set_toggle(bool toggle);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool pressed_look() const;
    // The slot's colour, or the platform's greyed text while the button is disabled.
    QColor text_color(color_slot slot) const;

    std::array<std::uint32_t, 6> colors_;
    bool flat_ = true;
    bool hovered_ = false;
};
