// The main dialog's status panel (control 1004): a filled rectangle, green while the host link
// is connected and red while not, with the status text centred at its top. GUI thread only.
#pragma once

#include <cstdint>

#include <QString>
#include <QWidget>

class status_panel : public QWidget
{
  public:
    explicit status_panel(QWidget* parent = nullptr);

    // colorref: 0x00BBGGRR. Repaints.
    void set_state(const QString& text, std::uint32_t colorref);
    const QString& text() const { return text_; }
    std::uint32_t color() const { return color_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    std::uint32_t color_ = 0x2020FF;
};
