// The main of every GUI test: one QApplication on the Fusion style, whose palette roles are
// painted as given, so pixel checks do not depend on the desktop.
#include <filesystem>
#include <optional>

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the test environment; it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt makes one below the temporary folder and leaves it there.
    std::optional<scoped_test_folder> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace("kelvane_gui_runtime");
        std::filesystem::permissions(runtime->path(), std::filesystem::perms::owner_all);
        qputenv("XDG_RUNTIME_DIR", runtime->path().c_str());
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication app(argc, argv);
    QApplication::setPalette(QApplication::style()->standardPalette());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
