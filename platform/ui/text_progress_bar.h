// A progress bar that shows its position as text, either the percentage or its own window
// text, in colours of our choosing. Painted by us. GUI thread only.
#pragma once

#include <cstdint>

#include <QString>
#include <QWidget>

class text_progress_bar : public QWidget
{
  public:
    explicit text_progress_bar(QWidget* parent = nullptr);

    void set_range(int lower, int upper);
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    // Clamped to the range; returns the previous position.
    int set_pos(int pos);
    int pos() const { return pos_; }

    // Colours are 0x00BBGGRR values.
    void set_bar_color(std::uint32_t colorref);
    void set_background_color(std::uint32_t colorref);
    // The text over the empty part and over the bar.
    void set_text_color(std::uint32_t colorref);
    void set_text_on_bar_color(std::uint32_t colorref);

    // true: the text is the position in percent of the range ("52%"); false: the window text.
    void set_show_percent(bool show);
    void set_window_text(const QString& text);
    // What the bar shows now.
    QString shown_text() const;
    // Pixels of the bar's filled part for the current width.
    int filled_width() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int lower_ = 0;
    int upper_ = 100;
    int pos_ = 0;
    std::uint32_t bar_color_ = 0xD77800;
    std::uint32_t background_color_ = 0xFFFFFF;
    std::uint32_t text_color_ = 0x000000;
    std::uint32_t text_on_bar_color_ = 0xFFFFFF;
    bool show_percent_ = true;
    QString window_text_;
};
