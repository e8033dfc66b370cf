#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/imaging/sim_control.h"
#include "platform/ui/color_button.h"
#include "platform/ui/colorref.h"
#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "platform/ui/tests/gui_test_support.h"
#include "platform/ui/text_progress_bar.h"
#include "station/acquisition/controllers/dc_controller.h"
#include "station/acquisition/controllers/tests/controller_fixture.h"
#include "station/acquisition/datalog/isr.h"
#include "station/acquisition/mil/video_settings.h"
#include "station/core/geometry/adjust_image.h"
#include "station/core/log/system_logger.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/maindlg/CKelvaneDlg.h"
#include "station/ui/maindlg/panel_rules.h"
#include "station/ui/settings/display_settings.h"

// Fontconfig keeps caches for the life of the process, which LeakSanitizer reports at exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// The main dialog over the station's world of the controller tests: data folders on a
// labelled scratch volume, the simulated board and cameras (GigE Vision, chosen through the
// environment as the selector's button would), boxes answered and recorded.
class MainDialogTest : public controller_fixture
{
  protected:
    void SetUp() override
    {
        controller_fixture::SetUp();
        ::setenv("KELVANE_CAMERAS", "gige", 1);
        ::setenv("KELVANE_VOLUMES", ("QSTOR=" + (dir_ / "volume").string()).c_str(), 1);
        video_settings::set_create(false);
        message_box::set_responder([this](const message_box_request& request) {
            boxes_.push_back(request.text.toStdString());
            return (request.style & 0xF) == MB_RETRYCANCEL ? int(IDCANCEL) : int(IDOK);
        });
    }
    void TearDown() override
    {
        close();
        message_box::set_responder({});
        video_settings::set_create(false);
        ::unsetenv("KELVANE_CAMERAS");
        ::unsetenv("KELVANE_VOLUMES");
        controller_fixture::TearDown();
    }

    CKelvaneDlg& started()
    {
        dialog_ = std::make_unique<CKelvaneDlg>();
        EXPECT_FALSE(dialog_->exit_requested());
        dialog_->begin();
        EXPECT_TRUE(dialog_->started());
        return *dialog_;
    }
    void close()
    {
        if (!dialog_)
            return;
        dialog_->route_command(CKelvaneDlg::close_button_id);
        QApplication::processEvents();
        dialog_.reset();
    }
    // Runs a host command on a thread of its own, as the host thread calls the dialog, and
    // waits for it (the user-interface thread processes no events meanwhile).
    template <class F> static void on_host_thread(F f)
    {
        std::thread host(f);
        host.join();
    }
    static void settle() { QApplication::processEvents(); }
    bool enabled(int id) const { return dialog_->control(id)->isEnabled(); }
    // Grants both simulated cameras frames, so their grabbers hold track positions.
    void grab_frames(std::uint32_t frames)
    {
        dc_controller* c = dialog_->collector();
        imaging::sim::pump(c->left_identifier(), frames);
        imaging::sim::pump(c->right_identifier(), frames);
        imaging::sim::wait_pumped(c->left_identifier(), std::chrono::seconds(20));
        imaging::sim::wait_pumped(c->right_identifier(), std::chrono::seconds(20));
        // The frames reach the grabbers on the frame-processing threads.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t counted = 0;
        while ((left == 0 || right == 0) && std::chrono::steady_clock::now() < deadline) {
            c->grab_counts(&left, &right, &counted, 0, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(left, 0u);
        ASSERT_GT(right, 0u);
    }
    void tick() { dialog_->fire_timer(dialog_->timer_id()); }

    std::unique_ptr<CKelvaneDlg> dialog_;
    std::vector<std::string> boxes_;
    // The version suffix the program is built with.
    std::string d_suffix_ = " - " + std::to_string(KELVANE_VERSION_MAJOR) + "." +
                            std::to_string(KELVANE_VERSION_MINOR) + "." +
                            std::to_string(KELVANE_VERSION_PATCH) + "." +
                            std::to_string(KELVANE_VERSION_TWEAK);
};

// Catches a start that leaves out the controller, the timer or the host link, a title without
// its stage, and a stop that leaves any of them behind.
TEST_F(MainDialogTest, SystemStartsAndStops)
{
    start_session_log();
    system_logger().set_debug(true);
    imaging::sim::clear_call_log();
    const std::size_t starts_before = board_starts();
    CKelvaneDlg& d = started();
    // The factory's system first, then the rail window's display, then the cameras of the
    // controller; the trigger programmed by the controller's initialisation.
    const auto order = [](const std::vector<std::string>& ops) {
        std::vector<std::size_t> first;
        const auto log = imaging::sim::call_log();
        for (const std::string& op : ops) {
            std::size_t at = log.size();
            for (std::size_t n = 0; n < log.size(); ++n)
                if (log[n].op == op) {
                    at = n;
                    break;
                }
            first.push_back(at);
        }
        return first;
    };
    const auto started_order = order({"system_alloc", "disp_alloc", "dig_alloc"});
    EXPECT_LT(started_order[0], started_order[1]);
    EXPECT_LT(started_order[1], started_order[2]);
    EXPECT_LT(started_order[2], imaging::sim::call_log().size());
    EXPECT_GT(board_starts(), starts_before);
    EXPECT_NE(d.collector(), nullptr);
    EXPECT_NE(d.link(), nullptr);
    EXPECT_TRUE(d.timer_running(d.timer_id()));
    EXPECT_TRUE(d.collector()->left().initialised());
    EXPECT_TRUE(d.collector()->right().initialised());
    EXPECT_EQ(d.windowTitle(), dialog_texts::string(107) + d.version_suffix());
    EXPECT_EQ(d.status(), 4);
    EXPECT_EQ(d.status_text(), dialog_texts::string(119));
    // No host thread in this process: the link is never connected.
    EXPECT_EQ(d.status_color(), panel_rules::panel_disconnected);
    EXPECT_TRUE(d.version_suffix().startsWith(QStringLiteral(" - ")));

    imaging::sim::clear_call_log();
    d.route_command(CKelvaneDlg::close_button_id);
    // The cameras go with the controller, then the rail window's display, then the system.
    const auto stopped_order = order({"dig_free", "disp_free", "system_free"});
    EXPECT_LT(stopped_order[0], stopped_order[1]);
    EXPECT_LT(stopped_order[1], stopped_order[2]);
    EXPECT_LT(stopped_order[2], imaging::sim::call_log().size());
    EXPECT_TRUE(d.stopped());
    EXPECT_FALSE(d.started());
    EXPECT_EQ(d.collector(), nullptr);
    EXPECT_EQ(d.link(), nullptr);
    EXPECT_FALSE(d.timer_running(d.timer_id()));
    EXPECT_EQ(d.windowTitle(), dialog_texts::string(108) + d.version_suffix());
    dialog_.reset();
    const std::string log = session_log_text();
    EXPECT_NE(log.find("Kelvane" + d_suffix_), std::string::npos);
}

// Catches the window placed anywhere but 5 px from the right and 45 px from the bottom of
// the screen's available area, before it is shown and once it is shown with the frame the
// platform then gives it (placed by a size measured without that frame).
TEST_F(MainDialogTest, WindowSitsAtTheBottomRight)
{
    CKelvaneDlg& d = started();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame = d.frameGeometry();
    EXPECT_EQ(frame.right() + 1, area.right() + 1 - 5);
    EXPECT_EQ(frame.bottom() + 1, area.bottom() + 1 - 45);
    d.show();
    ASSERT_TRUE(process_until([&] { return d.windowHandle() && d.windowHandle()->isExposed(); }));
    ASSERT_NE(d.windowHandle()->frameMargins(), QMargins());
    frame = d.geometry().marginsAdded(d.windowHandle()->frameMargins());
    EXPECT_EQ(frame.right() + 1, area.right() + 1 - 5);
    EXPECT_EQ(frame.bottom() + 1, area.bottom() + 1 - 45);
}

// Catches a close button without its red background and black text in any state.
TEST_F(MainDialogTest, CloseButtonIsRedWithBlackText)
{
    CKelvaneDlg& d = started();
    auto* close = d.control_as<color_button>(CKelvaneDlg::close_button_id);
    ASSERT_NE(close, nullptr);
    for (auto slot : {color_button::background_hover, color_button::background_normal,
                      color_button::background_focus})
        EXPECT_EQ(close->color(slot), 250u);
    for (auto slot :
         {color_button::text_hover, color_button::text_normal, color_button::text_focus})
        EXPECT_EQ(close->color(slot), 0u);
}

struct status_row
{
    const char* name;
    std::uint16_t code;
    std::uint32_t text;
    int setup_enabled; // 1 enabled, 0 disabled, -1 unchanged
};

class MainDialogStatusTest : public MainDialogTest, public ::testing::WithParamInterface<status_row>
{
};

// Catches the panel showing another code's text and a set-up button that stays usable while
// acquiring, on the real panel.
TEST_P(MainDialogStatusTest, PanelTextAndSetUpButton)
{
    CKelvaneDlg& d = started();
    const status_row& row = GetParam();
    for (bool before : {true, false}) {
        d.control(CKelvaneDlg::setup_button_id)->setEnabled(before);
        d.set_status(row.code);
        settle();
        EXPECT_EQ(d.status_text(), dialog_texts::string(row.text));
        const bool expected = row.setup_enabled < 0 ? before : row.setup_enabled == 1;
        EXPECT_EQ(enabled(CKelvaneDlg::setup_button_id), expected) << "before " << before;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, MainDialogStatusTest,
                         ::testing::ValuesIn(std::vector<status_row>{
                             {"Acquiring", 0, 114, 0},
                             {"Waiting", 1, 115, -1},
                             {"Simulation", 2, 116, -1},
                             {"SetUp", 3, 117, -1},
                             {"Ready", 4, 119, 1},
                             {"Paused", 5, 118, -1},
                             {"Outside", 9, 120, -1},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

struct disk_row
{
    const char* name;
    std::uint64_t percent;
    std::int64_t mb;
    std::uint32_t free_color;
    std::uint32_t size_color;
    int size_position;
    const char* size_text;
};

class MainDialogDiskTest : public MainDialogTest, public ::testing::WithParamInterface<disk_row>
{
};

// Catches the disk-state message drawn with the wrong colours, text or positions on the bars.
TEST_P(MainDialogDiskTest, BarsShowTheDiskState)
{
    CKelvaneDlg& d = started();
    const disk_row& row = GetParam();
    // The disk watcher posts its own figures as well: the handler is called directly, and the
    // bars are read before any event is processed.
    EXPECT_EQ(d.on_disk_state(row.percent, row.mb), 0);
    auto* free = d.control_as<text_progress_bar>(CKelvaneDlg::free_space_bar_id);
    auto* size = d.control_as<text_progress_bar>(CKelvaneDlg::data_size_bar_id);
    EXPECT_EQ(free->pos(), static_cast<int>(row.percent));
    EXPECT_EQ(size->pos(), row.size_position);
    EXPECT_EQ(size->shown_text().toStdString(), row.size_text);
    // The bar's colour as painted, in the middle of its filled part.
    const QColor bar_pixel = pixel_at(free, {std::max(1, free->filled_width() / 2), 1});
    EXPECT_EQ(bar_pixel, colorref_to_qcolor(row.free_color));
    if (size->filled_width() > 2) {
        EXPECT_EQ(pixel_at(size, {1, 1}), colorref_to_qcolor(row.size_color));
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, MainDialogDiskTest,
    ::testing::ValuesIn(std::vector<disk_row>{
        {"Free51MB999", 51, 999, panel_rules::green, panel_rules::green, 23, "999MB"},
        {"Free50MB1000", 50, 1000, panel_rules::yellow, panel_rules::green, 23, "1.00GB"},
        {"Free25MB3500", 25, 3500, panel_rules::red, panel_rules::yellow, 81, "3.50GB"},
        {"Free80MB4300", 80, 4300, panel_rules::green, panel_rules::red, 100, "4.30GB"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a display throttle that is off while recording, counts something other than timer
// ticks, or also holds back requests when no recording is enabled.
TEST_F(MainDialogTest, DisplayRequestsAreThrottledWhileRecording)
{
    CKelvaneDlg& d = started();
    video_settings::set_create(true);
    for (int n = 0; n < 6; ++n)
        tick();
    on_host_thread([&] { d.request_display(1); });
    EXPECT_EQ(d.display_ticks(), 0u) << "the first request is posted";
    for (int n = 0; n < 3; ++n)
        tick();
    on_host_thread([&] { d.request_display(2); });
    EXPECT_EQ(d.display_ticks(), 3u) << "3 ticks later the request is dropped";
    for (int n = 0; n < 4; ++n)
        tick();
    on_host_thread([&] { d.request_display(3); });
    EXPECT_EQ(d.display_ticks(), 0u) << "7 ticks after the last posted one it is posted";

    video_settings::set_create(false);
    on_host_thread([&] { d.request_display(4); });
    tick();
    on_host_thread([&] { d.request_display(5); });
    EXPECT_EQ(d.display_ticks(), 0u) << "without recording nothing is dropped";
}

// The main dialog with the command of every routed control replaced by a count of its runs.
class route_counting_dialog : public CKelvaneDlg
{
  public:
    std::map<int, int> runs;

  protected:
    void build_controls() override
    {
        CKelvaneDlg::build_controls();
        for (int id :
             {setup_button_id, left_side_id, right_side_id, test_mode_id, monitor_button_id,
              offset_down_id, offset_up_id, ppi_96_id, ppi_32_id, close_button_id})
            on_command(id, [this, id] { ++runs[id]; });
    }
};

struct routed_control
{
    const char* name;
    int id;
};

class MainDialogClickTest : public MainDialogTest,
                            public ::testing::WithParamInterface<routed_control>
{
};

// Catches a control whose click reaches its command more than once (one click on the
// test-mode box then opens two test sessions) or not at all.
TEST_P(MainDialogClickTest, OneClickRunsTheCommandOnce)
{
    auto counting = std::make_unique<route_counting_dialog>();
    route_counting_dialog& d = *counting;
    dialog_ = std::move(counting);
    d.begin();
    ASSERT_TRUE(d.started());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QWidget* control = d.control(GetParam().id);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isEnabled());
    // Near the left end: on the indicator of a check box or radio button, inside every button.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
    settle();
    EXPECT_EQ(d.runs[GetParam().id], 1);
}

INSTANTIATE_TEST_SUITE_P(Controls, MainDialogClickTest,
                         ::testing::ValuesIn(std::vector<routed_control>{
                             {"SetUp", CKelvaneDlg::setup_button_id},
                             {"LeftCamera", CKelvaneDlg::left_side_id},
                             {"RightCamera", CKelvaneDlg::right_side_id},
                             {"TestMode", CKelvaneDlg::test_mode_id},
                             {"Monitor", CKelvaneDlg::monitor_button_id},
                             {"OffsetDown", CKelvaneDlg::offset_down_id},
                             {"OffsetUp", CKelvaneDlg::offset_up_id},
                             {"Ppi96", CKelvaneDlg::ppi_96_id},
                             {"Ppi32", CKelvaneDlg::ppi_32_id},
                             {"Close", CKelvaneDlg::close_button_id},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches test requests issued for a camera without frames, ids that do not run 0, 1, 2 ...
// with the left camera first, and test mode started while the system is not acquiring.
TEST_F(MainDialogTest, TestModeIssuesOneRequestPerCameraEachTick)
{
    CKelvaneDlg& d = started();
    d.set_checked(CKelvaneDlg::test_mode_id, true);
    d.route_command(CKelvaneDlg::test_mode_id);
    ASSERT_TRUE(d.test_mode());
    EXPECT_EQ(d.status(), 0);
    EXPECT_TRUE(d.collector()->running());
    tick();
    EXPECT_EQ(d.test_request_id(), 0u) << "no frames yet: no request";
    grab_frames(4);
    tick();
    EXPECT_EQ(d.test_request_id(), 2u);
    const dc_record latest = isr().get_record();
    EXPECT_EQ(latest.b, 1u) << "the right camera's request comes second";
    tick();
    EXPECT_EQ(d.test_request_id(), 4u);
    EXPECT_EQ(isr().get_record().b, 3u);

    d.set_checked(CKelvaneDlg::test_mode_id, false);
    d.route_command(CKelvaneDlg::test_mode_id);
    EXPECT_FALSE(d.test_mode());
    EXPECT_FALSE(d.collector()->running());
    EXPECT_EQ(d.status(), 4);
}

// Catches a host start that leaves set-up mode on (or its controls locked), and a set-up
// button that cannot enter set-up mode again afterwards.
TEST_F(MainDialogTest, HostStartLeavesSetUpModeAndTheNextPressEntersItAgain)
{
    CKelvaneDlg& d = started();
    d.route_command(CKelvaneDlg::setup_button_id);
    ASSERT_TRUE(d.setup_mode());
    EXPECT_EQ(d.status(), 3);
    EXPECT_FALSE(enabled(CKelvaneDlg::left_side_id));
    EXPECT_EQ(d.control_as<QAbstractButton>(CKelvaneDlg::setup_button_id)->text(),
              dialog_texts::string(110));

    on_host_thread([&] { d.start_acquisition(u"Host", false); });
    EXPECT_FALSE(d.setup_mode());
    EXPECT_EQ(d.status(), 0);
    EXPECT_TRUE(d.acquisition_active());
    settle();
    EXPECT_TRUE(enabled(CKelvaneDlg::left_side_id));
    EXPECT_TRUE(enabled(CKelvaneDlg::right_side_id));
    EXPECT_FALSE(enabled(CKelvaneDlg::setup_button_id));
    EXPECT_FALSE(enabled(CKelvaneDlg::ppi_96_id));
    EXPECT_FALSE(enabled(CKelvaneDlg::ppi_32_id));
    EXPECT_EQ(d.control_as<QAbstractButton>(CKelvaneDlg::setup_button_id)->text(),
              dialog_texts::string(109));

    on_host_thread([&] { d.stop_acquisition(); });
    EXPECT_FALSE(d.acquisition_active());
    EXPECT_EQ(d.status(), 4);
    settle();
    EXPECT_TRUE(enabled(CKelvaneDlg::setup_button_id));
    EXPECT_TRUE(enabled(CKelvaneDlg::ppi_96_id));
    d.route_command(CKelvaneDlg::setup_button_id);
    EXPECT_TRUE(d.setup_mode());
    EXPECT_EQ(d.status(), 3);
}

// Catches test mode running on into a host acquisition (its requests would reach the host's
// session), a test-mode box usable while the host acquires, and an uncheck that stops the
// host's cameras.
TEST_F(MainDialogTest, HostStartEndsTestModeAndLocksItsBox)
{
    CKelvaneDlg& d = started();
    d.set_checked(CKelvaneDlg::test_mode_id, true);
    d.route_command(CKelvaneDlg::test_mode_id);
    ASSERT_TRUE(d.test_mode());

    on_host_thread([&] { d.start_acquisition(u"Host", true); });
    EXPECT_FALSE(d.test_mode());
    EXPECT_TRUE(d.acquisition_active());
    EXPECT_TRUE(d.collector()->running());
    settle();
    EXPECT_FALSE(d.is_checked(CKelvaneDlg::test_mode_id));
    EXPECT_FALSE(enabled(CKelvaneDlg::test_mode_id));

    grab_frames(4);
    const std::uint32_t ids_before = d.test_request_id();
    tick();
    EXPECT_EQ(d.test_request_id(), ids_before) << "no test request during the host's run";

    // A click that reaches the box anyway changes nothing of the host's run.
    d.set_checked(CKelvaneDlg::test_mode_id, true);
    d.route_command(CKelvaneDlg::test_mode_id);
    EXPECT_FALSE(d.test_mode());
    d.set_checked(CKelvaneDlg::test_mode_id, false);
    d.route_command(CKelvaneDlg::test_mode_id);
    EXPECT_TRUE(d.collector()->running()) << "the host's cameras still run";

    on_host_thread([&] { d.stop_acquisition(); });
    settle();
    EXPECT_TRUE(enabled(CKelvaneDlg::test_mode_id));
}

// Catches host commands that change widgets on the host thread: every change they make on
// screen waits for the user-interface thread's event loop.
TEST_F(MainDialogTest, HostCommandsOnlyQueueScreenChanges)
{
    CKelvaneDlg& d = started();
    settle();
    on_host_thread([&] { d.start_acquisition(u"Host", false); });
    EXPECT_EQ(d.status(), 0) << "the state changes on the host thread";
    EXPECT_TRUE(enabled(CKelvaneDlg::ppi_96_id)) << "the controls wait for the GUI thread";
    EXPECT_TRUE(enabled(CKelvaneDlg::test_mode_id));
    EXPECT_EQ(d.status_text(), dialog_texts::string(119));
    settle();
    EXPECT_FALSE(enabled(CKelvaneDlg::ppi_96_id));
    EXPECT_FALSE(enabled(CKelvaneDlg::test_mode_id));
    EXPECT_EQ(d.status_text(), dialog_texts::string(114));

    on_host_thread([&] {
        d.set_simulation(true);
        d.set_simulation(false);
        d.stop_acquisition();
    });
    EXPECT_EQ(d.status_text(), dialog_texts::string(114));
    settle();
    // The last change queued is the last one shown.
    EXPECT_EQ(d.status_text(), dialog_texts::string(119));
    EXPECT_TRUE(enabled(CKelvaneDlg::ppi_96_id));
}

// Catches worker threads left running by a stop followed at once by a start, and a system
// stop during an acquisition that deletes the controller under its workers.
TEST_F(MainDialogTest, AcquisitionWorkersNeverOverlap)
{
    CKelvaneDlg& d = started();
    on_host_thread([&] {
        for (int n = 0; n < 20; ++n) {
            d.start_acquisition(u"Host", n % 2 == 0);
            EXPECT_LE(d.workers().running(), 2);
            d.stop_acquisition();
        }
        d.start_acquisition(u"Host", false);
    });
    EXPECT_EQ(d.workers().threads(), 2);
    EXPECT_TRUE(d.acquisition_active());
    close();
}

// Catches offset buttons that move by anything but 48 units, an offset not kept for the next
// run, and PPI buttons that change the setting without the controller (or twice).
TEST_F(MainDialogTest, OffsetAndPpiButtons)
{
    CKelvaneDlg& d = started();
    const std::int32_t start = adjust_image().get_offset();
    d.route_command(CKelvaneDlg::offset_up_id);
    d.route_command(CKelvaneDlg::offset_up_id);
    d.route_command(CKelvaneDlg::offset_down_id);
    EXPECT_EQ(adjust_image().get_offset(), start + 48);
    EXPECT_EQ(d.offset_shown(), start + 48);
    EXPECT_EQ(d.settings()->offset(), start + 48);
    EXPECT_EQ(d.control(CKelvaneDlg::offset_shown_id)->property("text").toString(),
              QString::number(start + 48));

    d.control_as<QRadioButton>(CKelvaneDlg::ppi_32_id)->click();
    EXPECT_EQ(d.ppi_choice(), 1);
    EXPECT_EQ(d.settings()->ppi(), 32u);
    d.control_as<QRadioButton>(CKelvaneDlg::ppi_96_id)->click();
    EXPECT_EQ(d.ppi_choice(), 0);
    EXPECT_EQ(d.settings()->ppi(), 96u);
}

// Catches a wrong-label warning that shows the percent format's raw placeholder instead of a
// text, and a label compared with its case.
TEST_F(MainDialogTest, DataVolumeLabelIsChecked)
{
    ::setenv("KELVANE_VOLUMES", ("OTHER=" + (dir_ / "volume").string()).c_str(), 1);
    started();
    ASSERT_FALSE(boxes_.empty());
    EXPECT_EQ(boxes_.front().find("%d"), std::string::npos) << boxes_.front();
    EXPECT_EQ(boxes_.front().find("%%"), std::string::npos) << boxes_.front();
    EXPECT_NE(boxes_.front().find("QSTOR"), std::string::npos) << boxes_.front();
    close();

    boxes_.clear();
    ::setenv("KELVANE_VOLUMES", ("qstor=" + (dir_ / "volume").string()).c_str(), 1);
    started();
    for (const std::string& box : boxes_)
        EXPECT_EQ(box.find("%d"), std::string::npos) << "only the low-space box, formatted";
}

} // namespace

namespace {

// Catches an options entry offered although the configuration does not enable video (or
// missing when it does), and an about entry lost.
TEST_F(MainDialogTest, SystemMenuOffersOptionsOnlyWithVideo)
{
    auto entries = [](CKelvaneDlg& d) {
        std::vector<int> ids;
        if (d.system_menu())
            for (QAction* menu : d.system_menu()->actions())
                if (menu->menu())
                    for (QAction* action : menu->menu()->actions())
                        ids.push_back(action->data().toInt());
        return ids;
    };
    EXPECT_EQ(entries(started()), std::vector<int>{CKelvaneDlg::about_command});
    close();
    std::ofstream(file_system().config_path()) << "<Kelvane><Video><Enable>true</Enable></Video>"
                                                  "</Kelvane>";
    EXPECT_EQ(entries(started()),
              (std::vector<int>{CKelvaneDlg::options_command, CKelvaneDlg::about_command}));
}

// Catches a serial check that gives up after one failure, or keeps the start from going on
// after the operator's Cancel.
TEST_F(MainDialogTest, SerialCheckOffersRetryUntilCancel)
{
    ::setenv("KELVANE_CAMERAS", "grabber", 1);
    int retries_left = 1;
    int questions = 0;
    message_box::set_responder([&](const message_box_request& request) {
        if ((request.style & 0xF) != MB_RETRYCANCEL)
            return int(IDOK);
        ++questions;
        EXPECT_EQ(request.text, dialog_texts::string(112).left(100));
        return retries_left-- > 0 ? int(IDRETRY) : int(IDCANCEL);
    });
    CKelvaneDlg& d = started();
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(d.is_gige());
    EXPECT_NE(d.collector(), nullptr);
}

// Catches the version record and the temperature record written with another text, and
// temperatures read at another period than every 551 ticks from the 552nd on.
TEST_F(MainDialogTest, VersionAndTemperatureRecords)
{
    start_session_log();
    system_logger().set_debug(true);
    imaging::sim::set_temperature(41.5);
    started();
    for (int n = 0; n < 1200; ++n)
        tick();
    close();
    const std::string log = session_log_text();
    EXPECT_NE(log.find("Kelvane" + d_suffix_), std::string::npos) << log.substr(0, 400);
    const std::string record =
        "Camera Temperature Update. Left Cam: 41.500000 C, Right Cam: 41.500000C.";
    std::size_t count = 0;
    for (std::size_t at = log.find(record); at != std::string::npos; at = log.find(record, at + 1))
        ++count;
    // Ticks 552 and 1103 (the counter is shared by the process, so it may already have run
    // some ticks in earlier tests: at most one more record).
    EXPECT_GE(count, 2u);
    EXPECT_LE(count, 3u);
}

} // namespace
