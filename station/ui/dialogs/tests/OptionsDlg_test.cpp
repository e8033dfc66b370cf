#include <string>

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

#include "platform/registry/tests/registry_sandbox.h"
#include "platform/ui/dialog_result.h"
#include "station/ui/dialogs/OptionsDlg.h"
#include "station/ui/look/dialog_texts.h"

namespace {

struct video_flags
{
    std::uint8_t create = 0;
    std::uint8_t compress = 0;
    std::uint8_t available = 1;
    std::uint32_t recordings = 0;

    video_settings_view view()
    {
        return {&create, &compress, &available, [this] { return recordings; }};
    }
};

struct options_case
{
    std::string name;
    bool recording;
    bool available;
    bool create;
    bool compress;
    int note; // string id, 0 for none
    bool create_checked;
    bool create_enabled;
    bool compress_checked;
    bool compress_enabled;
};

class OptionsDlgTableTest : public ::testing::TestWithParam<options_case>
{
  protected:
    registry_sandbox registry_;
};

// Catches a state of the check boxes or a note that does not follow the recording, the
// compression's availability and the stored flags at opening.
TEST_P(OptionsDlgTableTest, OpensInTheRightState)
{
    const options_case& c = GetParam();
    video_flags flags;
    flags.recordings = c.recording ? 1 : 0;
    flags.available = c.available;
    flags.create = c.create;
    flags.compress = c.compress;
    OptionsDlg dialog(flags.view());
    dialog.begin();
    EXPECT_EQ(dialog.note_text(), c.note ? dialog_texts::string(c.note) : QString());
    EXPECT_EQ(dialog.control_text(1077), dialog.note_text());
    EXPECT_EQ(dialog.is_checked(1075), c.create_checked);
    EXPECT_EQ(dialog.control(1075)->isEnabled(), c.create_enabled);
    EXPECT_EQ(dialog.is_checked(1076), c.compress_checked);
    EXPECT_EQ(dialog.control(1076)->isEnabled(), c.compress_enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionsDlgTableTest,
    ::testing::ValuesIn(std::vector<options_case>{
        // name, recording, available, create, compress, note, create checked/enabled,
        // compress checked/enabled
        {"IdleCreateCompress", false, true, true, true, 0, true, true, true, true},
        {"IdleCreateOnly", false, true, true, false, 0, true, true, false, true},
        {"IdleNothing", false, true, false, true, 0, false, true, false, false},
        {"NoCompression", false, false, true, true, 130, true, true, false, false},
        {"RecordingKeepsState", true, true, true, true, 128, true, false, true, false},
        {"RecordingWithoutCompression", true, false, true, true, 128, true, false, false, false},
    }),
    [](const ::testing::TestParamInfo<options_case>& info) { return info.param.name; });

class OptionsDlgTest : public ::testing::Test
{
  protected:
    void click_create(OptionsDlg& dialog) { dialog.control_as<QCheckBox>(1075)->click(); }

    registry_sandbox registry_;
    video_flags flags_;
};

// Catches "compress" left on when "create" is cleared, or not switched on when "create" is
// ticked by hand although VideoCompress was off.
TEST_F(OptionsDlgTest, CreateBoxDrivesCompressBox)
{
    flags_.create = 1;
    flags_.compress = 0;
    OptionsDlg dialog(flags_.view());
    dialog.begin();
    dialog.show();
    click_create(dialog);
    EXPECT_FALSE(dialog.is_checked(1075));
    EXPECT_FALSE(dialog.is_checked(1076));
    EXPECT_FALSE(dialog.control(1076)->isEnabled());
    click_create(dialog);
    EXPECT_TRUE(dialog.is_checked(1076));
    EXPECT_TRUE(dialog.control(1076)->isEnabled());
    dialog.route_command(IDOK);
    EXPECT_EQ(flags_.create, 1);
    EXPECT_EQ(flags_.compress, 1);
    EXPECT_EQ(registry_sandbox::get_dword(u"VideoCreate"), 1u);
    EXPECT_EQ(registry_sandbox::get_dword(u"VideoCompress"), 1u);
}

// Catches an OK during a recording that changes or writes the settings.
TEST_F(OptionsDlgTest, OkWhileRecordingChangesNothing)
{
    flags_.recordings = 2;
    flags_.create = 1;
    OptionsDlg dialog(flags_.view());
    dialog.begin();
    dialog.control_as<QCheckBox>(1075)->setChecked(false);
    dialog.route_command(IDOK);
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(flags_.create, 1);
    EXPECT_FALSE(registry_sandbox::get(u"VideoCreate"));
    EXPECT_FALSE(registry_sandbox::get(u"VideoCompress"));
}

// Catches VideoCompress kept on without compression available.
TEST_F(OptionsDlgTest, NoCompressionStoresCompressOff)
{
    flags_.available = 0;
    flags_.create = 1;
    flags_.compress = 1;
    OptionsDlg dialog(flags_.view());
    dialog.begin();
    dialog.route_command(IDOK);
    EXPECT_EQ(flags_.compress, 0);
    EXPECT_EQ(registry_sandbox::get_dword(u"VideoCompress"), 0u);
    EXPECT_EQ(registry_sandbox::get_dword(u"VideoCreate"), 1u);
}

// Catches a Cancel after changes that still stores them.
TEST_F(OptionsDlgTest, CancelLeavesSettingsAndRegistry)
{
    flags_.create = 1;
    flags_.compress = 1;
    OptionsDlg dialog(flags_.view());
    dialog.begin();
    dialog.show();
    click_create(dialog);
    dialog.route_command(IDCANCEL);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(flags_.create, 1);
    EXPECT_EQ(flags_.compress, 1);
    EXPECT_FALSE(registry_sandbox::get(u"VideoCreate"));
}

// Catches the note painted in the flat colours or another colour than red, and the dialog
// taking the flat grey it does not use.
TEST_F(OptionsDlgTest, NoteIsRedOnTheSystemColours)
{
    flags_.available = 0;
    OptionsDlg dialog(flags_.view());
    dialog.begin();
    EXPECT_EQ(dialog.control(1077)->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_NE(dialog.palette().color(QPalette::Window), QColor(102, 102, 102));
    EXPECT_EQ(dialog.name(), QStringLiteral("OptionsDlg"));
}

} // namespace
