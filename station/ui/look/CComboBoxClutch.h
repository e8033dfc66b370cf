// A read-only combo box drawn as the style's combo frame and drop-down button only. Nothing
// in the station creates one. GUI thread only.
#pragma once

#include <QComboBox>

class CComboBoxClutch : public QComboBox
{
  public:
    explicit CComboBoxClutch(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};
