#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/ui/dialog_base.h"
#include "platform/ui/dialog_result.h"
#include "platform/ui/tests/gui_test_support.h"

namespace {

class sample_dialog : public dialog_base
{
  public:
    explicit sample_dialog(QWidget* parent = nullptr) : dialog_base(77, parent) {}

    std::vector<int> commands;
    std::vector<std::uint64_t> ticks;
    std::vector<std::uint32_t> messages;
    int inits = 0;

  protected:
    void build_controls() override
    {
        auto* layout = new QVBoxLayout(this);
        auto* edit = new QLineEdit(this);
        auto* check = new QCheckBox(QStringLiteral("check"), this);
        auto* go = new QPushButton(QStringLiteral("go"), this);
        auto* combo = new QComboBox(this);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        for (QWidget* widget : {static_cast<QWidget*>(edit), static_cast<QWidget*>(check),
                                static_cast<QWidget*>(go), static_cast<QWidget*>(combo)})
            layout->addWidget(widget);
        add_control(1011, edit);
        add_control(1071, check);
        add_control(1012, go);
        add_control(1105, combo);
        on_command(1012, [this] { commands.push_back(1012); });
        on_command(1105, [this] { commands.push_back(1105); });
    }
    bool on_init_dialog() override
    {
        ++inits;
        return true;
    }
    void on_timer(std::uint64_t id) override { ticks.push_back(id); }
    void on_message(std::uint32_t id, std::uint64_t, std::int64_t) override
    {
        messages.push_back(id);
    }
};

// A text above the OK and Cancel row, as the station's settings dialogs are laid out.
class ok_cancel_dialog : public dialog_base
{
  public:
    ok_cancel_dialog() : dialog_base(78, nullptr) {}

  protected:
    void build_controls() override
    {
        auto* layout = new QVBoxLayout(this);
        auto* edit = new QLineEdit(this);
        add_control(1011, edit);
        layout->addWidget(edit);
        add_ok_cancel_row(layout);
    }
};

class DialogBaseTest : public ::testing::Test
{
  protected:
    void TearDown() override { dialog_base::set_modal_responder({}); }
};

// Catches controls that cannot be found by id or whose values do not reach the widget.
TEST_F(DialogBaseTest, ControlsByIdReadAndWriteTheirValues)
{
    sample_dialog dialog;
    dialog.begin();
    dialog.set_control_text(1011, QStringLiteral("path"));
    EXPECT_EQ(dialog.control_as<QLineEdit>(1011)->text(), QStringLiteral("path"));
    EXPECT_EQ(dialog.control_text(1011), QStringLiteral("path"));
    dialog.set_checked(1071, true);
    EXPECT_TRUE(dialog.is_checked(1071));
    dialog.enable_control(1071, false);
    EXPECT_FALSE(dialog.control(1071)->isEnabled());
    EXPECT_EQ(dialog.control(1071)->objectName(), QStringLiteral("1071"));
    EXPECT_EQ(dialog.control(4242), nullptr);
    EXPECT_EQ(dialog.control_text(4242), QString());
}

// Catches an initialisation run twice within one run, or not run again for the next run.
TEST_F(DialogBaseTest, BeginInitialisesOncePerRun)
{
    sample_dialog dialog;
    dialog.set_modal_responder([](dialog_base& d) {
        d.end_dialog(IDOK);
        return d.result();
    });
    EXPECT_TRUE(dialog.begin());
    EXPECT_EQ(dialog.run_modal(), IDOK);
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_EQ(dialog.run_modal(), IDOK);
    EXPECT_EQ(dialog.inits, 2);
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 1);
}

// Catches clicks and combo selections that do not arrive as the control's command, and an
// OK or Cancel that does not end the dialog with its code.
TEST_F(DialogBaseTest, ClicksRouteAsCommandsAndOkCancelEndTheDialog)
{
    sample_dialog dialog;
    dialog.begin();
    dialog.show();
    QTest::mouseClick(dialog.control(1012), Qt::LeftButton);
    auto* combo = dialog.control_as<QComboBox>(1105);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(dialog.commands, (std::vector<int>{1012, 1105}));
    dialog.route_command(IDCANCEL);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
}

// Catches an OK or Cancel of the shared row that is not a control of its code, stands above
// the dialog's other controls, or does not end the dialog with its code when clicked.
TEST_F(DialogBaseTest, OkCancelRowEndsTheDialogWithEachButtonsCode)
{
    for (int code : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL)}) {
        ok_cancel_dialog dialog;
        dialog.begin();
        dialog.show();
        auto* ok = dialog.control_as<QPushButton>(IDOK);
        auto* cancel = dialog.control_as<QPushButton>(IDCANCEL);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_LT(ok->x(), cancel->x());
        EXPECT_GT(ok->y(), dialog.control(1011)->y());
        QTest::mouseClick(code == IDOK ? ok : cancel, Qt::LeftButton);
        EXPECT_EQ(dialog.result(), code);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// Catches the close box or Escape ending the dialog with anything but the cancel code.
TEST_F(DialogBaseTest, EscapeAndCloseBoxCancel)
{
    sample_dialog dialog;
    dialog.begin();
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
    sample_dialog other;
    other.begin();
    other.show();
    other.close();
    EXPECT_EQ(other.result(), IDCANCEL);
}

// Whether the toolkit has blocked a top-level window (a modal run keeps input from it).
class block_watch : public QObject
{
  public:
    explicit block_watch(QWidget& window) { window.installEventFilter(this); }
    bool blocked = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            blocked = false;
        return QObject::eventFilter(watched, event);
    }
};

// Catches a modal run without a parent that blocks the program's other top-level windows (the
// rail window beside the main dialog then takes no input), a run over a parent that leaves the
// parent usable or blocks the windows beside it, and a run whose code is lost.
TEST_F(DialogBaseTest, ModalRunBlocksItsParentOnly)
{
    QWidget beside;
    beside.show();
    const block_watch beside_watch(beside);
    sample_dialog main_dialog;
    const block_watch main_watch(main_dialog);
    sample_dialog nested(&main_dialog);
    bool beside_blocked_by_main = true;
    bool main_blocked_by_nested = false;
    bool beside_blocked_by_nested = true;
    QTimer::singleShot(0, &main_dialog, [&] {
        beside_blocked_by_main = beside_watch.blocked || QApplication::activeModalWidget();
        QTimer::singleShot(10, &nested, [&] {
            main_blocked_by_nested = main_watch.blocked;
            beside_blocked_by_nested = beside_watch.blocked;
            nested.route_command(IDOK);
        });
        EXPECT_EQ(nested.run_modal(), IDOK);
        main_dialog.route_command(IDCANCEL);
    });
    EXPECT_EQ(main_dialog.run_modal(), IDCANCEL);
    EXPECT_FALSE(beside_blocked_by_main);
    EXPECT_TRUE(main_blocked_by_nested);
    EXPECT_FALSE(beside_blocked_by_nested);
    EXPECT_FALSE(main_watch.blocked) << "the parent stays blocked after the nested run";
}

// Catches a timer that never ticks, keeps ticking after it is killed, or reports another id.
TEST_F(DialogBaseTest, TimerTicksUntilKilled)
{
    sample_dialog dialog;
    dialog.begin();
    EXPECT_EQ(dialog.set_timer(291, 5), 291u);
    EXPECT_TRUE(dialog.timer_running(291));
    ASSERT_TRUE(process_until([&] { return dialog.ticks.size() >= 2; }));
    dialog.kill_timer(291);
    EXPECT_FALSE(dialog.timer_running(291));
    std::size_t seen = dialog.ticks.size();
    QTest::qWait(30);
    EXPECT_EQ(dialog.ticks.size(), seen);
    EXPECT_EQ(dialog.ticks.front(), 291u);
    dialog.fire_timer(5);
    EXPECT_EQ(dialog.ticks.back(), 5u);
}

// Catches a closed dialog whose timers go on ticking.
TEST_F(DialogBaseTest, EndingTheDialogStopsItsTimers)
{
    sample_dialog dialog;
    dialog.begin();
    dialog.set_timer(1, 1000);
    dialog.end_dialog(IDOK);
    EXPECT_FALSE(dialog.timer_running(1));
}

// Catches system-menu entries that are not shown or send another command.
TEST_F(DialogBaseTest, SystemMenuEntrySendsItsCommand)
{
    sample_dialog dialog;
    dialog.add_system_menu_entry(1012, QStringLiteral("About"));
    dialog.begin();
    ASSERT_NE(dialog.system_menu(), nullptr);
    QList<QAction*> menus = dialog.system_menu()->actions();
    ASSERT_EQ(menus.size(), 1);
    QList<QAction*> entries = menus.front()->menu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front()->text(), QStringLiteral("About"));
    entries.front()->trigger();
    EXPECT_EQ(dialog.commands, (std::vector<int>{1012}));
}

// Catches a destroyed dialog whose handle still accepts posts.
TEST_F(DialogBaseTest, HandleDiesWithTheDialog)
{
    window_handle handle;
    {
        sample_dialog dialog;
        handle = dialog.handle();
        EXPECT_TRUE(post_message(handle, 1, 0, 0));
    }
    EXPECT_FALSE(post_message(handle, 1, 0, 0));
    QCoreApplication::processEvents();
}

} // namespace
