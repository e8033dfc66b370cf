#include <climits>
#include <string>

#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/monitor/offset_dlg.h"

namespace {

class OffsetDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        message_box::set_responder([this](const message_box_request&) {
            ++boxes_;
            return IDOK;
        });
    }
    void TearDown() override { message_box::set_responder({}); }
    void open(std::int32_t current)
    {
        dialog_.set_current(current);
        dialog_.begin();
        dialog_.show();
    }
    void enter(const QString& feet, const QString& inches, const QString& sixteenths, bool minus)
    {
        dialog_.set_control_text(1023, feet);
        dialog_.set_control_text(1024, inches);
        dialog_.set_control_text(1025, sixteenths);
        dialog_.set_checked(minus ? 1029 : 1028, true);
    }
    static QString current_text(char16_t sign, std::int64_t feet, std::int64_t inches,
                                std::int64_t sixteenths)
    {
        return dialog_texts::format(102, {sign, feet, inches, sixteenths});
    }

    offset_dlg dialog_;
    int boxes_ = 0;
};

// Catches the current offset split wrongly into feet, inches and sixteenths, or its sign lost.
TEST_F(OffsetDlgTest, ShowsNegativeCurrentOffset)
{
    open(-227);
    EXPECT_EQ(dialog_.control_text(1030), current_text(u'-', 1, 2, 3));
    EXPECT_EQ(dialog_.control_text(1023), QStringLiteral("0"));
    EXPECT_TRUE(dialog_.is_checked(1028));
}

// Catches a zero offset shown with a minus sign.
TEST_F(OffsetDlgTest, ShowsZeroCurrentOffset)
{
    open(0);
    EXPECT_EQ(dialog_.control_text(1030), current_text(u'+', 0, 0, 0));
}

// Catches the lowest offset's magnitude overflowing 32 bits.
TEST_F(OffsetDlgTest, ShowsLowestOffsetWithoutOverflow)
{
    open(INT_MIN);
    EXPECT_EQ(dialog_.control_text(1030), current_text(u'-', 11184810, 8, 0));
}

// Catches an accepted entry whose change is computed wrongly for either sign.
TEST_F(OffsetDlgTest, AcceptsAnEntryWithItsSign)
{
    open(0);
    enter("1", "2", "3", false);
    dialog_.route_command(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    EXPECT_EQ(dialog_.delta(), 227);
    offset_dlg minus;
    minus.begin();
    minus.set_control_text(1023, QStringLiteral("1"));
    minus.set_control_text(1024, QStringLiteral("2"));
    minus.set_control_text(1025, QStringLiteral("3"));
    minus.set_checked(1029, true);
    minus.route_command(IDOK);
    EXPECT_EQ(minus.result(), IDOK);
    EXPECT_EQ(minus.sign(), 1);
    EXPECT_EQ(minus.delta(), -227);
}

struct bad_entry
{
    std::string name;
    QString feet;
    QString inches;
    QString sixteenths;
};

class OffsetDlgRangeTest : public OffsetDlgTest, public ::testing::WithParamInterface<bad_entry>
{
};

// Catches a value outside its field's range that is accepted: the dialog must stay open with
// the range message.
TEST_P(OffsetDlgRangeTest, OutOfRangeKeepsTheDialogOpen)
{
    open(0);
    const bad_entry& e = GetParam();
    enter(e.feet, e.inches, e.sixteenths, false);
    dialog_.route_command(IDOK);
    EXPECT_EQ(boxes_, 1);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(dialog_.delta(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, OffsetDlgRangeTest,
                         ::testing::ValuesIn(std::vector<bad_entry>{
                             {"TwelveInches", "0", "12", "0"},
                             {"SixteenSixteenths", "0", "0", "16"},
                             {"NegativeFeet", "-1", "0", "0"},
                             {"FeetBeyond32Bits", "4294967296", "0", "0"},
                             {"NotANumber", "x", "0", "0"},
                             {"Empty", "0", "", "0"},
                         }),
                         [](const ::testing::TestParamInfo<bad_entry>& info) {
                             return info.param.name;
                         });

// Catches an entry that would take the 32-bit offset past its range, which must be refused
// before it is stored; the limits themselves are reachable.
TEST_F(OffsetDlgTest, RefusesAChangeBeyond32Bits)
{
    open(INT_MAX - 10);
    enter("1", "0", "0", false);
    dialog_.route_command(IDOK);
    EXPECT_EQ(boxes_, 1);
    EXPECT_TRUE(dialog_.isVisible());
    enter("0", "0", "10", false);
    dialog_.route_command(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    EXPECT_EQ(dialog_.delta(), 10);

    offset_dlg low;
    low.set_current(INT_MIN + 5);
    low.begin();
    low.set_control_text(1025, QStringLiteral("6"));
    low.set_checked(1029, true);
    low.route_command(IDOK);
    EXPECT_EQ(boxes_, 2);
    EXPECT_NE(low.result(), IDOK);
    EXPECT_EQ(low.delta(), 0);
}

// Catches a Cancel that keeps what was typed.
TEST_F(OffsetDlgTest, CancelKeepsNoEntry)
{
    open(100);
    enter("3", "4", "5", true);
    dialog_.route_command(IDCANCEL);
    EXPECT_EQ(dialog_.result(), IDCANCEL);
    EXPECT_EQ(dialog_.delta(), 0);
    EXPECT_EQ(boxes_, 0);
}

} // namespace
