// Runs on a real X server (Xvfb), where the context menu is a real popup with its own loop.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/dialog_base.h"
#include "platform/ui/dialog_result.h"
#include "station/ui/raildisplay/RailWin.h"
#include "station/ui/raildisplay/tests/rail_test_support.h"

namespace {

using RailWinPopupTest = RailFixture;

QAction* entry(QMenu* menu, int command)
{
    for (QAction* action : menu->actions()) {
        if (action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

// Catches a context menu that cannot be used while a window-modal dialog runs over another
// window (the rail window must stay usable), or whose clicked entry does not reach the
// window.
TEST_F(RailWinPopupTest, ContextMenuWorksBesideAWindowModalDialog)
{
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        GTEST_SKIP() << "needs a real X server (xvfb-run with QT_QPA_PLATFORM=xcb)";
    }
    RailWin* rail = make_window({64, 96}, true, {400, 100, 700, 300});
    QWidget owner;
    owner.setGeometry(20, 20, 300, 200);
    owner.show();
    dialog_base dialog(129, &owner);

    bool dialog_was_modal = false;
    bool popup_was_shown = false;
    bool clicked_entry = false;
    // Inside the dialog's modal loop: a right click on the rail window opens the popup.
    QTimer::singleShot(200, &dialog, [&] {
        dialog_was_modal = QApplication::activeModalWidget() == &dialog &&
                           dialog.windowModality() == Qt::WindowModal;
        // Inside the popup's own loop: click the grid entry.
        QTimer::singleShot(200, &dialog, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            popup_was_shown = menu != nullptr && menu->isVisible();
            if (menu == nullptr) {
                return;
            }
            QAction* grid = entry(menu, RailWin::cmd_grid);
            if (grid != nullptr) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(grid).center());
                clicked_entry = true;
            } else {
                menu->close();
            }
        });
        QTest::mouseClick(rail->client(), Qt::RightButton, {}, QPoint(30, 30));
        dialog.end_dialog(IDOK);
    });
    // However the popup ends, the dialog does not wait for ever.
    QTimer::singleShot(60000, &dialog, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        dialog.end_dialog(IDCANCEL);
    });
    EXPECT_EQ(dialog.run_modal(), IDOK);
    EXPECT_TRUE(dialog_was_modal);
    EXPECT_TRUE(popup_was_shown);
    EXPECT_TRUE(clicked_entry);
    EXPECT_TRUE(rail->grid_on());
}

} // namespace
