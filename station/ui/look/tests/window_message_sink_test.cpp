#include <functional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "platform/ui/tests/gui_test_support.h"
#include "station/core/texts/message_sink.h"
#include "station/ui/look/window_message_sink.h"

namespace {

class WindowMessageSinkTest : public ::testing::Test
{
  protected:
    void SetUp() override { message_sink::install(&box_); }
    void TearDown() override
    {
        message_sink::install(nullptr);
        message_box::set_responder({});
    }

    window_message_sink box_;
};

// Catches a report that misses the box, a box given an owner window, other buttons or icon
// than an error's OK alone, and texts garbled on their way from UTF-8.
TEST_F(WindowMessageSinkTest, ReportShowsAnErrorBoxWithoutOwner)
{
    std::vector<message_box_request> seen;
    message_box::set_responder([&](const message_box_request& request) {
        seen.push_back(request);
        return int(IDOK);
    });
    message_sink::report(message_sink::kind::error,
                         "Kamera an /dev/ttyS1 antwortet nicht – bitte prüfen", "Kameraprüfung");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].parent, nullptr);
    EXPECT_EQ(seen[0].text, QStringLiteral("Kamera an /dev/ttyS1 antwortet nicht – bitte prüfen"));
    EXPECT_EQ(seen[0].caption, QStringLiteral("Kameraprüfung"));
    EXPECT_EQ(seen[0].style, static_cast<unsigned>(MB_OK | MB_ICONERROR));
}

// Catches a warning shown as an error (or with other buttons) and a warning given an owner.
TEST_F(WindowMessageSinkTest, WarningShowsAnExclamationBoxWithoutOwner)
{
    std::vector<message_box_request> seen;
    message_box::set_responder([&](const message_box_request& request) {
        seen.push_back(request);
        return int(IDOK);
    });
    message_sink::report(message_sink::kind::warning, "The cameras drift apart", "Sync");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].parent, nullptr);
    EXPECT_EQ(seen[0].text, QStringLiteral("The cameras drift apart"));
    EXPECT_EQ(seen[0].style, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
}

// Answers the first real box shown with OK, once inspect has looked at it. The box runs its
// own event loop, so it is looked for from a timer.
class box_answerer
{
  public:
    explicit box_answerer(std::function<void(QMessageBox&)> inspect)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, inspect = std::move(inspect)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll_.stop();
            inspect(*box);
            box->button(QMessageBox::Ok)->click();
        });
        poll_.start(0);
    }

  private:
    QTimer poll_;
};

struct shown_box
{
    bool found = false;
    bool has_parent = true;
    Qt::WindowModality modality = Qt::NonModal;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString text;
    QString caption;
};

// Catches a real box that only blocks one window or none, or that is not an error box with OK
// alone.
TEST_F(WindowMessageSinkTest, RealBoxBlocksTheWholeProgram)
{
    shown_box seen;
    const box_answerer answer([&](QMessageBox& box) {
        seen = {true,
                box.parentWidget() != nullptr,
                box.windowModality(),
                box.icon(),
                box.standardButtons(),
                box.text(),
                box.windowTitle()};
    });
    box_.show(message_sink::kind::error, "COM3 did not answer", "Camera check");

    ASSERT_TRUE(seen.found);
    EXPECT_FALSE(seen.has_parent);
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen.text, QStringLiteral("COM3 did not answer"));
    EXPECT_EQ(seen.caption, QStringLiteral("Camera check"));
}

// Catches a real box built on the thread that reports it (the toolkit's widgets live on the
// user-interface thread only) and a reporter kept until the box is answered.
TEST_F(WindowMessageSinkTest, RealBoxFromWorkerIsBuiltOnGuiThread)
{
    std::thread worker(
        [] { message_sink::report(message_sink::kind::warning, "Left camera ahead", "Cameras"); });
    worker.join();

    bool found = false;
    bool on_gui_thread = false;
    QString text;
    const box_answerer answer([&](QMessageBox& box) {
        found = true;
        on_gui_thread = box.thread() == QCoreApplication::instance()->thread();
        text = box.text();
    });
    ASSERT_TRUE(process_until([&] { return found; }));
    EXPECT_TRUE(found);
    EXPECT_TRUE(on_gui_thread);
    EXPECT_EQ(text, QStringLiteral("Left camera ahead"));
}

} // namespace
