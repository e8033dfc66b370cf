#include <gtest/gtest.h>

#include "platform/ui/file_dialog.h"

namespace {

class FileDialogTest : public ::testing::Test
{
  protected:
    void TearDown() override { file_dialog::set_responder({}); }
};

// Catches the station's "description|pattern||" filters turned into wrong Qt filters, or a
// trailing empty entry.
TEST_F(FileDialogTest, ConvertsStationFilters)
{
    EXPECT_EQ(
        file_dialog::qt_filters(QStringLiteral("Log Files (*.log)|*.log|All Files (*.*)|*.*||")),
        (QStringList{QStringLiteral("Log Files (*.log)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(file_dialog::qt_filters(QStringLiteral("Images|*.img;*.jpg||")),
              (QStringList{QStringLiteral("Images (*.img *.jpg)")}));
    EXPECT_TRUE(file_dialog::qt_filters(QString()).isEmpty());
}

// Catches a responder that is bypassed, or whose cancel is turned into a path.
TEST_F(FileDialogTest, ResponderChoosesOrCancels)
{
    file_dialog_request seen;
    file_dialog::set_responder([&](const file_dialog_request& request) {
        seen = request;
        return std::optional<QString>(QStringLiteral("/tmp/a.log"));
    });
    file_dialog_request request;
    request.save = true;
    request.default_extension = QStringLiteral("log");
    EXPECT_EQ(file_dialog::run(request), std::optional<QString>(QStringLiteral("/tmp/a.log")));
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.default_extension, QStringLiteral("log"));
    file_dialog::set_responder([](const file_dialog_request&) { return std::nullopt; });
    EXPECT_EQ(file_dialog::run(request), std::nullopt);
}

} // namespace
