#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/registry/tests/registry_sandbox.h"
#include "station/ui/dialogs/CAboutDlg.h"
#include "station/ui/dialogs/LoggerDlg.h"
#include "station/ui/look/dialog_texts.h"

namespace {

class CAboutDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dialog_base::set_modal_responder([this](dialog_base& d) {
            if (dynamic_cast<LoggerDlg*>(&d)) {
                ++loggers_;
                logger_over_about_ = about_ && d.parentWidget() == about_;
            }
            about_visible_ = about_ && about_->isVisible();
            d.end_dialog(2);
            return d.result();
        });
    }
    void TearDown() override { dialog_base::set_modal_responder({}); }

    registry_sandbox registry_;
    int loggers_ = 0;
    bool about_visible_ = false;
    bool logger_over_about_ = false;
    CAboutDlg* about_ = nullptr;
};

// Catches a missing version shown as anything but "Unknown", and a version whose four
// numbers are placed wrongly in string 104.
TEST_F(CAboutDlgTest, ShowsVersionOrUnknown)
{
    CAboutDlg unknown(std::nullopt);
    unknown.begin();
    EXPECT_EQ(unknown.version_text(), QStringLiteral("Unknown"));
    EXPECT_EQ(unknown.control_text(1074), QStringLiteral("Unknown"));
    CAboutDlg known(CAboutDlg::file_version{1, 0, 4, 7});
    known.begin();
    EXPECT_EQ(known.control_text(1074),
              dialog_texts::format(
                  104, {std::uint64_t(1), std::uint64_t(0), std::uint64_t(4), std::uint64_t(7)}));
    EXPECT_TRUE(known.control_text(1074).contains(QStringLiteral("1.0.4.7")));
}

// Catches the program's compiled-in version not reaching the box.
TEST_F(CAboutDlgTest, ProgramVersionIsCompiledIn)
{
    ASSERT_TRUE(CAboutDlg::program_version());
    CAboutDlg about;
    EXPECT_NE(about.version_text(), QStringLiteral("Unknown"));
}

// Catches a double-click beside control 1078 that opens the logger, and one on it that does
// not, closes the about box behind it, or leaves that box usable while the logger is open.
TEST_F(CAboutDlgTest, DoubleClickOnControl1078OpensLogger)
{
    CAboutDlg about(std::nullopt);
    about_ = &about;
    about.begin();
    about.show();
    QWidget* target = about.control(1078);
    QPoint beside = target->geometry().bottomLeft() + QPoint(0, 6);
    ASSERT_FALSE(target->geometry().contains(beside));
    QTest::mouseDClick(&about, Qt::LeftButton, {}, beside);
    EXPECT_EQ(loggers_, 0);
    QTest::mouseDClick(&about, Qt::LeftButton, {}, target->geometry().center());
    EXPECT_EQ(loggers_, 1);
    EXPECT_TRUE(about_visible_);
    EXPECT_TRUE(logger_over_about_);
    EXPECT_TRUE(about.isVisible());
}

} // namespace
