// The station program: the QApplication on the main thread, then the application object.
#include <QApplication>

#include "station/core/globals/process_global.h"
#include "station/ui/app/CKelvaneApp.h"

int main(int argc, char** argv)
{
    // Qt's own options are not taken from the station's command line (the platform comes
    // from QT_QPA_PLATFORM): the toolkit sees the program name only.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    CKelvaneApp* app = process_global<CKelvaneApp>::get();
    if (!app)
        return 1;
    app->InitInstance(argc, argv);
    return app->exit_code();
}
