#include <gtest/gtest.h>

#include "platform/ui/tests/gui_test_support.h"
#include "station/ui/look/CComboBoxClutch.h"

namespace {

// Catches the selected text painted over the face: the control draws only its frame and its
// drop-down button, as an empty combo box does.
TEST(CComboBoxClutchTest, DrawsFaceAndButtonOnly)
{
    CComboBoxClutch clutch;
    clutch.addItem(QStringLiteral("Deutsch"));
    clutch.setFixedSize(160, 26);
    QComboBox empty;
    empty.setFixedSize(160, 26);
    clutch.show();
    empty.show();
    EXPECT_EQ(grab_image(&clutch), grab_image(&empty));
    QComboBox filled;
    filled.addItem(QStringLiteral("Deutsch"));
    filled.setFixedSize(160, 26);
    filled.show();
    EXPECT_NE(grab_image(&clutch), grab_image(&filled));
}

} // namespace
