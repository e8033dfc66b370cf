#include <cstdlib>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"

namespace {

class MessageBoxTest : public ::testing::Test
{
  protected:
    void TearDown() override { message_box::set_responder({}); }
};

// Catches a responder that is bypassed or sees other texts and styles than the caller gave.
TEST_F(MessageBoxTest, ResponderAnswersInPlaceOfTheBox)
{
    message_box_request seen{};
    message_box::set_responder([&](const message_box_request& request) {
        seen = request;
        return IDRETRY;
    });
    EXPECT_EQ(message_box::show(nullptr, QStringLiteral("check failed"), QStringLiteral("Error"),
                                MB_RETRYCANCEL | MB_ICONERROR),
              IDRETRY);
    EXPECT_EQ(seen.text, QStringLiteral("check failed"));
    EXPECT_EQ(seen.caption, QStringLiteral("Error"));
    EXPECT_EQ(seen.style, static_cast<unsigned>(MB_RETRYCANCEL | MB_ICONERROR));
}

struct box_case
{
    std::string name;
    unsigned style;
    QMessageBox::StandardButton press; // NoButton: close the box
    int expected;
};

class MessageBoxRealTest : public ::testing::TestWithParam<box_case>
{
};

// Catches a button mapped to the wrong code, and a closed box that reports a button it
// does not have.
TEST_P(MessageBoxRealTest, RealBoxGivesTheButtonsCode)
{
    const box_case& c = GetParam();
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (c.press == QMessageBox::NoButton)
            box->close();
        else
            box->button(c.press)->click();
    });
    EXPECT_EQ(
        message_box::show(nullptr, QStringLiteral("text"), QStringLiteral("caption"), c.style),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxRealTest,
                         ::testing::ValuesIn(std::vector<box_case>{
                             {"OkPressed", MB_OK, QMessageBox::Ok, IDOK},
                             {"RetryPressed", MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
                             {"CancelPressed", MB_RETRYCANCEL, QMessageBox::Cancel, IDCANCEL},
                             {"RetryCancelClosed", MB_RETRYCANCEL, QMessageBox::NoButton, IDCANCEL},
                             {"YesPressed", MB_YESNO, QMessageBox::Yes, IDYES},
                             {"NoPressed", MB_YESNO, QMessageBox::No, IDNO},
                             {"IgnorePressed", MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE},
                         }),
                         [](const ::testing::TestParamInfo<box_case>& info) {
                             return info.param.name;
                         });

struct unattended_case
{
    std::string name;
    unsigned style;
    int expected;
    std::string answer; // as written to standard error
};

// No one to press a button: the answers come at once, without a box.
class MessageBoxUnattendedTest : public ::testing::TestWithParam<unattended_case>
{
  protected:
    void SetUp() override { setenv("KELVANE_UNATTENDED", "1", 1); }
    void TearDown() override
    {
        unsetenv("KELVANE_UNATTENDED");
        message_box::set_responder({});
    }
};

// Catches a box that still waits for a button (the test would hang but for the timer that
// closes it), an answer other than Cancel where there is one and OK otherwise, and a caption
// or text missing from standard error.
TEST_P(MessageBoxUnattendedTest, AnswersAtOnceAndWritesTheBoxToStandardError)
{
    const unattended_case& c = GetParam();
    bool box_shown = false;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box_shown = true;
            box->close();
        }
    });
    guard.start(100);
    testing::internal::CaptureStderr();
    const int answer = message_box::show(nullptr, QStringLiteral("Kamera prüfen"),
                                         QStringLiteral("Kameraprüfung"), c.style | MB_ICONERROR);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(box_shown);
    EXPECT_EQ(answer, c.expected);
    EXPECT_NE(written.find("Kameraprüfung"), std::string::npos) << written;
    EXPECT_NE(written.find("Kamera prüfen"), std::string::npos) << written;
    EXPECT_NE(written.find("[" + c.answer + "]"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxUnattendedTest,
                         ::testing::ValuesIn(std::vector<unattended_case>{
                             {"Ok", MB_OK, IDOK, "OK"},
                             {"OkCancel", MB_OKCANCEL, IDCANCEL, "Cancel"},
                             {"RetryCancel", MB_RETRYCANCEL, IDCANCEL, "Cancel"},
                             {"YesNoCancel", MB_YESNOCANCEL, IDCANCEL, "Cancel"},
                             {"YesNo", MB_YESNO, IDNO, "No"},
                             {"AbortRetryIgnore", MB_ABORTRETRYIGNORE, IDABORT, "Abort"},
                         }),
                         [](const ::testing::TestParamInfo<unattended_case>& info) {
                             return info.param.name;
                         });

// Catches the setting overriding a test's responder, and any other value than 1 taken for it.
TEST(MessageBoxUnattendedSettingTest, ResponderFirstAndOnlyOneMeansUnattended)
{
    setenv("KELVANE_UNATTENDED", "1", 1);
    message_box::set_responder([](const message_box_request&) { return int(IDRETRY); });
    EXPECT_EQ(message_box::show(nullptr, QStringLiteral("t"), QStringLiteral("c"), MB_RETRYCANCEL),
              IDRETRY);
    message_box::set_responder({});

    setenv("KELVANE_UNATTENDED", "yes", 1);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(message_box::show(nullptr, QStringLiteral("t"), QStringLiteral("c"), MB_RETRYCANCEL),
              IDRETRY);
    unsetenv("KELVANE_UNATTENDED");
}

} // namespace
