/*
 * Checks that CommonDlg calls position_window once, with the grey palette already set, even when
 * begin() is called twice.
 */
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/colorref.h"
#include "station/ui/look/CommonDlg.h"

namespace {

class placed_dialog : public CommonDlg
{
  public:
    placed_dialog() : CommonDlg(502, nullptr) {}

    int placements = 0;
    QColor background_when_placed;

  protected:
    void position_window() override
    {
        ++placements;
        // Read inside the hook, since a colour read after begin() would not show which came first.
        background_when_placed = palette().color(QPalette::Window);
    }
};

// Catches the placement skipped, run twice, or run before the look is applied.
TEST(CommonDlgTest, PlacesTheWindowOnceAfterTheLook)
{
    placed_dialog dialog;
    dialog.begin();
    dialog.begin();
    EXPECT_EQ(dialog.placements, 1);
    EXPECT_EQ(dialog.background_when_placed, colorref_to_qcolor(0x666666));
    EXPECT_EQ(dialog.name(), QStringLiteral("CommonDlg"));
}

} // namespace
