#include <optional>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/board/simulated_board.h"
#include "platform/ui/color_button.h"
#include "platform/ui/dialog_result.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/globals/locked_global.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/monitor/monitor_dlg.h"
#include "station/ui/monitor/monitor_log_i.h"

namespace {

class fake_log : public monitor_log_i
{
  public:
    monitor_record latest_record() override
    {
        ++reads;
        return record;
    }
    void edit_offset() override { ++edits; }

    monitor_record record;
    int reads = 0;
    int edits = 0;
};

// The real trigger of the process on a freshly powered simulated board, programmed as the
// data-collection controller programs it.
class MonitorDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        board().power_on();
        settings_before_ = encoder_settings::global();
        encoder_settings::global().set_ppi(96);
        encoder_settings::global().set_standard(true);
        trigger_.emplace();
        camera_trigger_2().configure(128, 10);
    }
    void TearDown() override
    {
        trigger_.reset();
        encoder_settings::global() = settings_before_;
        board().power_on();
    }
    static simulated_board& board() { return simulated_board::instance(); }
    void open()
    {
        dialog_.set_logger(&log_);
        dialog_.begin();
        dialog_.show();
    }
    QString text(int id) const { return dialog_.control_text(id); }
    static QString inches(double value) { return dialog_texts::format(125, {value}); }

    encoder_settings settings_before_;
    std::optional<locked_global<camera_trigger>> trigger_;
    fake_log log_;
    monitor_dlg dialog_;
};

// Catches frames converted with another line count or PPI than 128 lines per frame at the
// configured PPI.
TEST_F(MonitorDlgTest, FramesShowInchesGrabbed)
{
    board().add_frame_pulses(75);
    open();
    EXPECT_EQ(text(1034), QStringLiteral("75"));
    EXPECT_EQ(text(1037), inches(100.0));
    EXPECT_EQ(text(1080), QStringLiteral("Positioning: Standard 96 PPI"));
}

// Catches the encoder counts shown in the wrong direction's fields for the Standard setting.
TEST_F(MonitorDlgTest, EncoderCountsFollowTheStandardSetting)
{
    board().move_encoder(960);
    open();
    EXPECT_EQ(text(1035), QStringLiteral("160"));
    EXPECT_EQ(text(1038), inches(10.0));
    EXPECT_EQ(text(1036), QStringLiteral("0"));
    EXPECT_EQ(text(1046), QStringLiteral("960"));
    EXPECT_EQ(text(1058), dialog_texts::format(124, {std::int64_t(960)}));
    EXPECT_EQ(text(1073), inches(10.0));

    encoder_settings::global().set_standard(false);
    dialog_.refresh();
    EXPECT_EQ(text(1035), QStringLiteral("0"));
    EXPECT_EQ(text(1036), QStringLiteral("160"));
    EXPECT_EQ(text(1039), inches(10.0));
    EXPECT_EQ(text(1080), QStringLiteral("Positioning: Reversed 96 PPI"));
}

// Catches figures other than zeros without a board.
TEST_F(MonitorDlgTest, NoBoardShowsZeros)
{
    trigger_.reset();
    board().power_on();
    board().set_present(false);
    trigger_.emplace();
    open();
    for (int id = 1040; id <= 1049; ++id)
        EXPECT_EQ(text(id), QStringLiteral("0")) << id;
    EXPECT_EQ(text(1073), inches(0.0));
}

// Catches a monitor that changes by itself while the live box is unticked.
TEST_F(MonitorDlgTest, WithoutLiveItShowsOneSnapshot)
{
    board().add_frame_pulses(10);
    open();
    EXPECT_FALSE(dialog_.timer_running(dialog_.timer_id()));
    board().add_frame_pulses(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(1034), QStringLiteral("10"));
}

// Catches a live box that does not start the 421 ms timer under its id, a tick that does not
// refresh, a foreign timer that does, and a timer left running after unticking or closing.
TEST_F(MonitorDlgTest, LiveTimerRefreshesUntilStoppedOrClosed)
{
    open();
    auto& live = *dialog_.control_as<color_button>(1071);
    live.click();
    EXPECT_TRUE(live.isChecked());
    EXPECT_EQ(dialog_.timer_id(), monitor_dlg::initial_timer_id);
    EXPECT_TRUE(dialog_.timer_running(291));
    board().add_frame_pulses(3);
    dialog_.fire_timer(7);
    EXPECT_EQ(text(1034), QStringLiteral("0"));
    dialog_.fire_timer(291);
    EXPECT_EQ(text(1034), QStringLiteral("3"));
    live.click();
    EXPECT_FALSE(dialog_.timer_running(291));
    live.click();
    EXPECT_TRUE(dialog_.timer_running(291));
    dialog_.route_command(IDCANCEL);
    EXPECT_EQ(dialog_.result(), IDCANCEL);
    EXPECT_FALSE(dialog_.timer_running(291));
}

// Catches record fields shown in the wrong controls or with the wrong signedness.
TEST_F(MonitorDlgTest, ShowsTheLatestRecord)
{
    log_.record.type = 5;
    log_.record.a = 1234;
    log_.record.b = 77;
    log_.record.position = static_cast<std::uint32_t>(-5);
    log_.record.offset = -3;
    log_.record.field_40 = 0;
    log_.record.corrected = 4000000000u;
    open();
    EXPECT_EQ(text(1064), QStringLiteral("5"));
    EXPECT_EQ(text(1065), QStringLiteral("77"));
    EXPECT_EQ(text(1066), QStringLiteral("-5"));
    EXPECT_EQ(text(1067), QStringLiteral("1234"));
    EXPECT_EQ(text(1068), QStringLiteral("-3"));
    EXPECT_EQ(text(1069), QStringLiteral("0"));
    EXPECT_EQ(text(1070), QStringLiteral("4000000000"));
}

// Catches an offset button that does not reach the data log's offset entry.
TEST_F(MonitorDlgTest, OffsetButtonOpensTheLogsEntry)
{
    open();
    dialog_.route_command(1026);
    EXPECT_EQ(log_.edits, 1);
    EXPECT_TRUE(dialog_.isVisible());
}

} // namespace
