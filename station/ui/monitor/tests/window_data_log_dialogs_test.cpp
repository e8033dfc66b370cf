#include <ostream>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/dialog_base.h"
#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "station/acquisition/datalog/data_log_dialogs.h"
#include "station/acquisition/datalog/dc_logger.h"
#include "station/acquisition/datalog/dc_record.h"
#include "station/acquisition/datalog/isr.h"
#include "station/acquisition/datalog/isr_impl.h"
#include "station/core/globals/locked_global.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/monitor/monitor_dlg.h"
#include "station/ui/monitor/offset_dlg.h"
#include "station/ui/monitor/window_data_log_dialogs.h"

namespace {

constexpr int offset_button_id = 1026;
constexpr int current_id = 1030;
constexpr int first_record_id = 1064;

struct typed_entry
{
    QString feet;
    QString inches;
    QString sixteenths;
    bool minus;
};

void type_entry(dialog_base& dialog, const typed_entry& typed)
{
    dialog.set_control_text(1023, typed.feet);
    dialog.set_control_text(1024, typed.inches);
    dialog.set_control_text(1025, typed.sixteenths);
    dialog.set_checked(typed.minus ? 1029 : 1028, true);
}

QString current_text(char16_t sign, std::int64_t feet, std::int64_t inches, std::int64_t sixteenths)
{
    return dialog_texts::format(102, {sign, feet, inches, sixteenths});
}

// The latest-record holder of the process, the logger, and the dialogs installed over an
// owner window, with modal runs answered by the test.
class WindowDataLogDialogsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        data_log_dialogs::install(&dialogs_);
        message_box::set_responder([this](const message_box_request&) {
            ++warnings_;
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        message_box::set_responder({});
        dialog_base::set_modal_responder({});
        data_log_dialogs::install(nullptr);
    }

    locked_global<isr_impl> latest_;
    dc_logger logger_;
    QWidget owner_;
    window_data_log_dialogs dialogs_{&owner_};
    int warnings_ = 0;
};

// Catches a record field copied into another field, the field at 40 dropped, a record read
// once and kept instead of afresh at each refresh, and a monitor not modal over the owner.
TEST_F(WindowDataLogDialogsTest, MonitorShowsTheLoggersLatestRecord)
{
    dc_record record;
    record.type = dc_record::request;
    record.a = 1234;
    record.b = 77;
    record.position = static_cast<std::uint32_t>(-5);
    record.offset = -3;
    record.reserved = 9;
    record.corrected = 4000000000u;
    isr().set_record(record);

    std::vector<QString> shown;
    QString refreshed_type;
    QWidget* parent = nullptr;
    dialog_base::set_modal_responder([&](dialog_base& dialog) {
        parent = dialog.parentWidget();
        for (int id = first_record_id; id <= first_record_id + 6; ++id)
            shown.push_back(dialog.control_text(id));
        dc_record next;
        next.type = dc_record::start;
        isr().set_record(next);
        dynamic_cast<monitor_dlg&>(dialog).refresh();
        refreshed_type = dialog.control_text(first_record_id);
        return int(IDOK);
    });
    dialogs_.show_monitor(logger_);

    EXPECT_EQ(parent, &owner_);
    const std::vector<QString> expected{"5", "77", "-5", "1234", "-3", "9", "4000000000"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(refreshed_type, QStringLiteral("1"));
}

// Catches an offset button that does not reach the logger through the installed dialogs, an
// entry that is not modal over the monitor it came from, and a Cancel that still changes the
// offset.
TEST_F(WindowDataLogDialogsTest, MonitorsOffsetButtonChangesTheLoggersOffset)
{
    int entry_button = IDOK;
    std::vector<QWidget*> entry_parents;
    std::vector<QString> entry_currents;
    std::vector<QWidget*> monitors;
    dialog_base::set_modal_responder([&](dialog_base& dialog) {
        if (dialog.template_id() == monitor_dlg::template_id) {
            monitors.push_back(&dialog);
            dialog.route_command(offset_button_id);
            return int(IDOK);
        }
        entry_parents.push_back(dialog.parentWidget());
        entry_currents.push_back(dialog.control_text(current_id));
        type_entry(dialog, {"1", "2", "3", true});
        dialog.route_command(entry_button);
        return dialog.result();
    });

    logger_.show_monitor();
    EXPECT_EQ(logger_.offset(), -227);
    entry_button = IDCANCEL;
    logger_.show_monitor();
    EXPECT_EQ(logger_.offset(), -227);

    ASSERT_EQ(monitors.size(), 2u);
    const std::vector<QWidget*> expected_parents{monitors[0], monitors[1]};
    EXPECT_EQ(entry_parents, expected_parents);
    const std::vector<QString> expected_currents{current_text(u'+', 0, 0, 0),
                                                 current_text(u'-', 1, 2, 3)};
    EXPECT_EQ(entry_currents, expected_currents);
}

struct entry_case
{
    std::string name;
    typed_entry typed;
    int button;
    bool accepted;
    bool warned;
    offset_entry expected;
};

// Names the row in the test's listing instead of dumping its bytes.
void PrintTo(const entry_case& c, std::ostream* out)
{
    *out << c.name;
}

class WindowDataLogDialogsEntryTest : public WindowDataLogDialogsTest,
                                      public ::testing::WithParamInterface<entry_case>
{
};

// Catches an accepted entry whose fields or sign do not reach the offset entry, a cancelled or
// refused one that overwrites it, the current offset not shown, and an entry opened without
// the monitor not modal over the owner.
TEST_P(WindowDataLogDialogsEntryTest, EntryReachesTheOffsetEntryOnlyWithOk)
{
    const entry_case& c = GetParam();
    QString current;
    QWidget* parent = nullptr;
    dialog_base::set_modal_responder([&](dialog_base& dialog) {
        parent = dialog.parentWidget();
        current = dialog.control_text(current_id);
        type_entry(dialog, c.typed);
        dialog.route_command(c.button);
        return dialog.result();
    });
    const offset_entry before{7, 8, 9, false};
    offset_entry entry = before;

    EXPECT_EQ(dialogs_.edit_offset(-227, entry), c.accepted);

    EXPECT_EQ(entry.feet, c.expected.feet);
    EXPECT_EQ(entry.inches, c.expected.inches);
    EXPECT_EQ(entry.sixteenths, c.expected.sixteenths);
    EXPECT_EQ(entry.minus, c.expected.minus);
    EXPECT_EQ(current, current_text(u'-', 1, 2, 3));
    EXPECT_EQ(parent, &owner_);
    EXPECT_EQ(warnings_, c.warned ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, WindowDataLogDialogsEntryTest,
    ::testing::ValuesIn(std::vector<entry_case>{
        {"PlusAccepted", {"1", "2", "3", false}, IDOK, true, false, {1, 2, 3, false}},
        {"MinusAccepted", {"0", "11", "15", true}, IDOK, true, false, {0, 11, 15, true}},
        {"LargeFeetAccepted",
         {"11184809", "0", "0", true},
         IDOK,
         true,
         false,
         {11184809, 0, 0, true}},
        {"Cancelled", {"3", "4", "5", true}, IDCANCEL, false, false, {7, 8, 9, false}},
        {"OutOfRangeRefused", {"0", "12", "0", false}, IDOK, false, true, {7, 8, 9, false}},
    }),
    [](const ::testing::TestParamInfo<entry_case>& info) { return info.param.name; });

} // namespace
