#include "station/ui/app/CKelvaneApp.h"


#include <QString>
#include <QTimer>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_run.h"
#include "station/acquisition/mil/grab_buffer_options.h"
#include "station/core/config/KelvaneXML.h"
#include "station/core/folders/file_system.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/registry/registry.h"
#include "station/ui/app/instance_lock.h"
#include "station/ui/app/shutdown_signals.h"
#include "station/ui/app/startup_texts.h"
#include "station/ui/app/var_szCmdLineInfo.h"
#include "station/ui/look/window_message_sink.h"
#include "station/ui/maindlg/CKelvaneDlg.h"

namespace {

// The caption of the boxes shown before a language is chosen.
const QString program_caption = QStringLiteral("Kelvane");

// What SIGINT and SIGTERM do while the main dialog stands: whatever runs over it (a nested
// dialog, a box, a popup menu) ends first as its Cancel would, then the dialog closes as its
// close button does, once its own run has begun and its system has started (a signal during
// start-up waits for it).
void close_on_signal(CKelvaneDlg& dialog)
{
    if (modal_run::cancel_innermost(&dialog) || !modal_run::is_innermost(&dialog) ||
        !dialog.started()) {
        if (!dialog.stopped())
            QTimer::singleShot(100, &dialog, [&dialog] { close_on_signal(dialog); });
        return;
    }
    dialog.route_command(CKelvaneDlg::close_button_id);
}

} // namespace

CKelvaneApp::words CKelvaneApp::read_words(const var_szCmdLineInfo& line)
{
    words w;
    w.onboard = line.has_param(u"onboard");
    w.clearbuf = line.has_param(u"clearbuf");
    w.remap = line.has_param(u"remap");
    w.fastquit = line.has_param(u"fastquit");
    w.lerr = line.has_param(u"lerr");
    return w;
}

void CKelvaneApp::read_image_geometry(const std::filesystem::path& config)
{
    KelvaneXML xml(config.string().c_str(), "Kelvane");
    // Whether the section was found does not matter: the readers then give their defaults.
    xml.find_encoder_section();
    const std::int32_t ppi = xml.ppi();
    const std::int32_t image_inches = xml.image_inches();
    const bool standard = xml.standard();
    const std::int32_t factor = xml.res_reduction_factor();
    encoder_settings::global().assign(ppi, image_inches, standard, factor);
}

bool CKelvaneApp::InitInstance(int argc, const char* const* argv)
{
    exit_code_ = 0;
    instance_lock lock;
    if (!lock.acquire()) {
        message_box::show(nullptr, startup_text(131), program_caption, MB_OK);
        exit_code_ = 1;
        return false;
    }
    // Common controls, the framework's own initialisation and the sockets have nothing to
    // prepare here: the sockets need no start-up, so string 103 is never shown.
    registry_ensure_branch();

    var_szCmdLineInfo line;
    line.parse(argc, argv);
    const words w = read_words(line);
    set_grab_buffer_options(w.onboard, w.clearbuf, w.lerr);

    // The core's operator boxes go to windows from here on.
    window_message_sink sink;
    message_sink::install(&sink);
    shutdown_signals stop_signals;
    {
        // A signal while the selector runs cancels it, as its Cancel button would.
        stop_signals.set_handler([] { modal_run::cancel_innermost(nullptr); });
        CKelvaneDlg dialog(nullptr);
        if (dialog.exit_requested()) {
            message_sink::install(nullptr);
            exit_code_ = 1;
            return false;
        }
        dialog.set_remap(w.remap);
        dialog.set_fastquit(w.fastquit);
        // After the dialog's constructor, before its initialisation starts the system.
        read_image_geometry(file_system().config_path());
        stop_signals.set_handler([&dialog] { close_on_signal(dialog); });
        dialog.run_modal();
        stop_signals.set_handler({});
        lock.release();
        message_sink::install(nullptr);
    }
    return false;
}
