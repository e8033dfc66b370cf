#include <functional>

#include <QCheckBox>
#include <gtest/gtest.h>

#include "platform/registry/tests/registry_sandbox.h"
#include "platform/ui/dialog_base.h"
#include "platform/ui/dialog_result.h"
#include "station/acquisition/mil/video_settings.h"
#include "station/ui/dialogs/OptionsDlg.h"
#include "station/ui/dialogs/video_options_edit.h"

namespace {

// The real process-wide settings, put back as they were after each case; the operator is played
// by a modal responder that works the dialog's boxes and ends it.
class VideoOptionsEditTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        video_settings::set_create(false);
        video_settings::set_compress(false);
        video_settings::set_compression_available(true);
    }
    void TearDown() override
    {
        dialog_base::set_modal_responder({});
        while (video_settings::recordings() > 0)
            video_settings::recording_stopped();
        video_settings::set_create(create_);
        video_settings::set_compress(compress_);
        video_settings::set_compression_available(available_);
    }

    void operate(std::function<int(OptionsDlg&)> operator_hand)
    {
        dialog_base::set_modal_responder([this, operator_hand](dialog_base& dialog) {
            auto* options = dynamic_cast<OptionsDlg*>(&dialog);
            if (!options) {
                ADD_FAILURE() << "another dialog than the options dialog";
                return int(IDCANCEL);
            }
            ++shown_;
            return operator_hand(*options);
        });
    }
    static void click_create(OptionsDlg& dialog) { dialog.control_as<QCheckBox>(1075)->click(); }
    static int press(OptionsDlg& dialog, int button)
    {
        dialog.route_command(button);
        return dialog.result();
    }

    registry_sandbox registry_;
    int shown_ = 0;

  private:
    const bool create_ = video_settings::create();
    const bool compress_ = video_settings::compress();
    const bool available_ = video_settings::compression_available();
};

// Catches a change the operator confirmed that never reaches the settings the recording reads
// (edits of a copy that is thrown away), and the registry not written.
TEST_F(VideoOptionsEditTest, OkPutsTheOperatorsChoiceIntoTheSettings)
{
    operate([](OptionsDlg& dialog) {
        EXPECT_FALSE(dialog.is_checked(1075));
        click_create(dialog); // "create" ticked by hand ticks "compress" too
        return press(dialog, IDOK);
    });
    EXPECT_TRUE(edit_video_options(nullptr));
    EXPECT_EQ(shown_, 1);
    EXPECT_TRUE(video_settings::create());
    EXPECT_TRUE(video_settings::compress());
    EXPECT_EQ(registry_sandbox::get_dword(u"VideoCreate"), 1u);
    EXPECT_EQ(registry_sandbox::get_dword(u"VideoCompress"), 1u);

    operate([](OptionsDlg& dialog) {
        EXPECT_TRUE(dialog.is_checked(1075)) << "the dialog does not show the settings";
        click_create(dialog);
        return press(dialog, IDOK);
    });
    EXPECT_TRUE(edit_video_options(nullptr));
    EXPECT_FALSE(video_settings::create());
    EXPECT_FALSE(video_settings::compress());
}

// Catches the dialog opened on other values than the settings', and VideoCompress kept on
// without compression available.
TEST_F(VideoOptionsEditTest, OpensOnTheSettingsAndStoresCompressOffWithoutCompression)
{
    video_settings::set_create(true);
    video_settings::set_compress(true);
    video_settings::set_compression_available(false);
    operate([](OptionsDlg& dialog) {
        EXPECT_TRUE(dialog.is_checked(1075));
        EXPECT_FALSE(dialog.is_checked(1076));
        return press(dialog, IDOK);
    });
    EXPECT_TRUE(edit_video_options(nullptr));
    EXPECT_TRUE(video_settings::create());
    EXPECT_FALSE(video_settings::compress());
}

// Catches a Cancel that still writes the boxes' state back.
TEST_F(VideoOptionsEditTest, CancelLeavesTheSettings)
{
    video_settings::set_create(true);
    video_settings::set_compress(true);
    operate([](OptionsDlg& dialog) {
        click_create(dialog);
        return press(dialog, IDCANCEL);
    });
    EXPECT_FALSE(edit_video_options(nullptr));
    EXPECT_TRUE(video_settings::create());
    EXPECT_TRUE(video_settings::compress());
    EXPECT_FALSE(registry_sandbox::get(u"VideoCreate"));
}

// Catches a change while a recording is in progress.
TEST_F(VideoOptionsEditTest, OkDuringARecordingChangesNothing)
{
    video_settings::set_create(true);
    video_settings::set_compress(true);
    video_settings::recording_started();
    operate([](OptionsDlg& dialog) {
        EXPECT_FALSE(dialog.control(1075)->isEnabled());
        dialog.control_as<QCheckBox>(1075)->setChecked(false);
        dialog.control_as<QCheckBox>(1076)->setChecked(false);
        return press(dialog, IDOK);
    });
    EXPECT_TRUE(edit_video_options(nullptr));
    EXPECT_TRUE(video_settings::create());
    EXPECT_TRUE(video_settings::compress());
    EXPECT_FALSE(registry_sandbox::get(u"VideoCreate"));
}

// Catches the recordings counted once, when the dialog opens: a recording the host starts
// while the operator works the boxes is not seen, and OK then changes its settings and the
// registry under it.
TEST_F(VideoOptionsEditTest, OkAfterARecordingStartedWhileOpenChangesNothing)
{
    video_settings::set_create(true);
    video_settings::set_compress(true);
    operate([](OptionsDlg& dialog) {
        EXPECT_TRUE(dialog.control(1075)->isEnabled());
        click_create(dialog);
        video_settings::recording_started();
        return press(dialog, IDOK);
    });
    EXPECT_TRUE(edit_video_options(nullptr));
    EXPECT_TRUE(video_settings::create());
    EXPECT_TRUE(video_settings::compress());
    EXPECT_FALSE(registry_sandbox::get(u"VideoCreate"));
    EXPECT_FALSE(registry_sandbox::get(u"VideoCompress"));
}

} // namespace
