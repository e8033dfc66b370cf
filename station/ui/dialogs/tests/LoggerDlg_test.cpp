#include <QLineEdit>
#include <QSlider>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/ui/dialog_result.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "station/core/log/file_logger.h"
#include "station/ui/dialogs/LoggerDlg.h"
#include "platform/registry/tests/registry_sandbox.h"

namespace {

class LoggerDlgTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        file_logger::instance().set_level(0);
        file_logger::instance().path()[0] = u'\0';
        message_box::set_responder([this](const message_box_request&) {
            ++boxes_;
            return IDOK;
        });
        dialog_.begin();
        dialog_.show();
    }
    void TearDown() override
    {
        message_box::set_responder({});
        file_dialog::set_responder({});
    }
    void click_label(int id)
    {
        QWidget* label = dialog_.control(id);
        QPoint at = label->mapTo(&dialog_, label->rect().center());
        QTest::mouseClick(&dialog_, Qt::LeftButton, {}, at);
    }
    QString logger_path() const { return QString::fromUtf16(file_logger::instance().path()); }

    registry_sandbox registry_;
    LoggerDlg dialog_;
    int boxes_ = 0;
};

// Catches a first opening that shows anything but NONE and an empty path.
TEST_F(LoggerDlgTest, FirstOpeningShowsNoneAndEmptyPath)
{
    EXPECT_EQ(dialog_.get_level(), 0u);
    EXPECT_EQ(dialog_.control_as<QSlider>(1003)->value(), 6);
    EXPECT_EQ(dialog_.control_text(1011), QString());
    EXPECT_EQ(dialog_.name(), QStringLiteral("LoggerDlg"));
}

// Catches a label click that selects another level (the slider runs the other way), and an
// OK that does not store the level.
TEST_F(LoggerDlgTest, LabelClickSelectsItsLevelAndOkStoresIt)
{
    click_label(1009);
    EXPECT_EQ(dialog_.get_level(), 2u);
    EXPECT_EQ(dialog_.control_as<QSlider>(1003)->value(), 4);
    click_label(1005);
    EXPECT_EQ(dialog_.get_level(), 6u);
    click_label(1009);
    dialog_.route_command(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    EXPECT_EQ(file_logger::instance().level(), 2u);
    EXPECT_EQ(registry_sandbox::get_dword(u"LogLevel"), 2u);
    EXPECT_FALSE(registry_sandbox::get(u"LogFile"));
}

// Catches values written although nothing changed.
TEST_F(LoggerDlgTest, OkWithoutChangeWritesNothing)
{
    dialog_.route_command(IDOK);
    EXPECT_EQ(dialog_.result(), IDOK);
    EXPECT_FALSE(registry_sandbox::get(u"LogLevel"));
    EXPECT_FALSE(registry_sandbox::get(u"LogFile"));
}

// Catches blanks kept around a typed path, or the path stored without its terminator.
TEST_F(LoggerDlgTest, TypedPathIsStoredTrimmed)
{
    dialog_.control_as<QLineEdit>(1011)->setText(QStringLiteral("  /var/log/kelvane.log \t"));
    dialog_.route_command(IDOK);
    EXPECT_EQ(logger_path(), QStringLiteral("/var/log/kelvane.log"));
    std::optional<registry_value> stored = registry_sandbox::get(u"LogFile");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, registry_type::sz);
    QString expected = QStringLiteral("/var/log/kelvane.log");
    ASSERT_EQ(stored->data.size(), static_cast<std::size_t>((expected.size() + 1) * 2));
    EXPECT_EQ(stored->data[0], '/');
    EXPECT_EQ(stored->data[stored->data.size() - 2], 0);
    EXPECT_EQ(stored->data[stored->data.size() - 1], 0);
}

// Catches a cancel after a label click or a browse that still changes the setting or the
// registry.
TEST_F(LoggerDlgTest, CancelLeavesEverythingUntouched)
{
    file_dialog::set_responder(
        [](const file_dialog_request&) { return std::optional<QString>("/tmp/chosen.log"); });
    click_label(1007);
    dialog_.route_command(1012);
    EXPECT_EQ(dialog_.control_text(1011), QStringLiteral("/tmp/chosen.log"));
    dialog_.route_command(IDCANCEL);
    EXPECT_EQ(dialog_.result(), IDCANCEL);
    EXPECT_EQ(file_logger::instance().level(), 0u);
    EXPECT_EQ(logger_path(), QString());
    EXPECT_FALSE(registry_sandbox::get(u"LogLevel"));
    EXPECT_FALSE(registry_sandbox::get(u"LogFile"));
}

// Catches a browse whose request differs from a save dialog for log files, and a cancelled
// browse that changes the path.
TEST_F(LoggerDlgTest, BrowseAsksForALogFileToSave)
{
    file_dialog_request seen;
    file_dialog::set_responder([&](const file_dialog_request& request) {
        seen = request;
        return std::nullopt;
    });
    dialog_.control_as<QLineEdit>(1011)->setText(QStringLiteral("/tmp/old.log"));
    dialog_.route_command(1012);
    EXPECT_TRUE(seen.save);
    EXPECT_TRUE(seen.confirm_overwrite);
    EXPECT_TRUE(seen.hide_read_only);
    EXPECT_EQ(seen.default_extension, QStringLiteral("log"));
    EXPECT_EQ(seen.filter, QStringLiteral("Log Files (*.log)|*.log|All Files (*.*)|*.*||"));
    EXPECT_EQ(dialog_.control_text(1011), QStringLiteral("/tmp/old.log"));
}

// Catches a path too long for the setting that is cut (naming another file) or stored after
// the level was already written; the dialog stays open and a later Cancel leaves the registry
// untouched. 259 characters still fit.
TEST_F(LoggerDlgTest, OverlongPathIsRefusedBeforeAnythingIsWritten)
{
    click_label(1009);
    QString too_long = QStringLiteral("/") + QString(259, QLatin1Char('a'));
    dialog_.control_as<QLineEdit>(1011)->setText(too_long);
    dialog_.route_command(IDOK);
    EXPECT_EQ(boxes_, 1);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(file_logger::instance().level(), 0u);
    EXPECT_EQ(logger_path(), QString());
    dialog_.route_command(IDCANCEL);
    EXPECT_FALSE(registry_sandbox::get(u"LogLevel"));
    EXPECT_FALSE(registry_sandbox::get(u"LogFile"));

    LoggerDlg again;
    again.begin();
    QString fits = QStringLiteral("/") + QString(258, QLatin1Char('b'));
    again.control_as<QLineEdit>(1011)->setText(fits);
    again.route_command(IDOK);
    EXPECT_EQ(again.result(), IDOK);
    EXPECT_EQ(logger_path(), fits);
}

} // namespace
