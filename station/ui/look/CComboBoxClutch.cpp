#include "station/ui/look/CComboBoxClutch.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

CComboBoxClutch::CComboBoxClutch(QWidget* parent) : QComboBox(parent) {}

void CComboBoxClutch::paintEvent(QPaintEvent* event)
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    QRect button =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (!button.isValid()) {
        // Without the control's geometry the default painting stays.
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    // The read-only face over the whole control, then the drop-down button; no text.
    option.editable = false;
    option.currentText.clear();
    option.currentIcon = QIcon();
    option.subControls = QStyle::SC_ComboBoxFrame | QStyle::SC_ComboBoxArrow;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
}
