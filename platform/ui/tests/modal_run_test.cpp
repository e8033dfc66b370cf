#include <QAction>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/dialog_base.h"
#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_run.h"

namespace {

// Catches a signal's close that ends the runs in the wrong order, ends a box with an answer
// other than its declining one or a dialog other than as its Cancel, or ends the run it must
// keep (the main dialog, which closes as its close button does).
TEST(ModalRunTest, CancelEndsTheRunsOverTheKeptOneInnermostFirst)
{
    dialog_base main_dialog(77, nullptr);
    dialog_base nested(78, &main_dialog);
    int box_answer = 0;
    int nested_code = 0;
    bool main_kept_innermost = false;
    QTimer signal_close;
    QObject::connect(&signal_close, &QTimer::timeout, [&] {
        if (modal_run::cancel_innermost(&main_dialog))
            return;
        signal_close.stop();
        main_kept_innermost = modal_run::is_innermost(&main_dialog);
        main_dialog.route_command(IDOK);
    });
    QTimer::singleShot(10, &main_dialog, [&] {
        QTimer::singleShot(10, &nested, [&] {
            signal_close.start(10);
            box_answer = message_box::show(&nested, QStringLiteral("text"),
                                           QStringLiteral("caption"), MB_YESNO);
        });
        nested_code = nested.run_modal();
    });
    EXPECT_EQ(main_dialog.run_modal(), IDOK);
    EXPECT_EQ(box_answer, IDNO);
    EXPECT_EQ(nested_code, IDCANCEL);
    EXPECT_TRUE(main_kept_innermost);
    EXPECT_FALSE(modal_run::is_innermost(&main_dialog)) << "a run outlives its loop";
}

// Catches a popup menu left open over the runs, whose loop would hold up every run below it.
TEST(ModalRunTest, CancelClosesAnOpenPopupMenuFirst)
{
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    bool closed = false;
    QTimer::singleShot(10, &menu, [&] { closed = modal_run::cancel_innermost(nullptr); });
    // However the cancel goes, the test does not wait for ever.
    QTimer::singleShot(20000, &menu, [&] { menu.close(); });
    EXPECT_EQ(menu.exec(QPoint(10, 10)), nullptr);
    EXPECT_TRUE(closed);
}

} // namespace
