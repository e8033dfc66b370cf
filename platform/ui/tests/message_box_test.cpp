#include <string>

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

} // namespace
