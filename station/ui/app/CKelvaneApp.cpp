#include "station/ui/app/CKelvaneApp.h"

#include <cstdio>
#include <functional>
#include <string>

#include <QObject>
#include <QString>
#include <QTimer>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal_run.h"
#include "station/acquisition/mil/grab_buffer_options.h"
#include "station/core/config/KelvaneXML.h"
#include "station/core/folders/file_system.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/log/system_logger.h"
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

// What SIGINT and SIGTERM do: while the selector runs, whatever stands open ends as its Cancel
// would; once the main dialog is watched, whatever runs over it (a nested dialog, a box, a popup
// menu) ends first, then the dialog closes as its close button does, once its own run has begun
// and its system has started (a signal during start-up waits for it). A signal starts one chain
// of tries 100 ms apart, which ends once the dialog has stopped; further signals join it. GUI
// thread only.
class signal_closer
{
  public:
    void start()
    {
        if (pending_)
            return;
        pending_ = true;
        step();
    }
    void watch(CKelvaneDlg* dialog) { dialog_ = dialog; }

  private:
    void step()
    {
        if (dialog_ && dialog_->stopped()) {
            pending_ = false;
            return;
        }
        // Armed before anything ends: ending a run, or the close, may open a box whose loop
        // holds this call until the box is answered.
        QTimer::singleShot(100, &timers_, [this] { step(); });
        if (modal_run::cancel_innermost(dialog_) || !dialog_ || !modal_run::is_innermost(dialog_) ||
            !dialog_->started())
            return;
        dialog_->route_command(CKelvaneDlg::close_button_id);
    }

    CKelvaneDlg* dialog_ = nullptr;
    bool pending_ = false;
    QObject timers_; // the context of the pending try: it goes with the closer
};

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
    std::string refusal;
    if (encoder_settings::global().assign(ppi, image_inches, standard, factor, &refusal))
        return;
    // A geometry past the ranges would exhaust memory or break the derived values; the
    // station runs on the defaults, and the operator learns which value to mend, once.
    using settings = encoder_settings;
    const std::string text = "Image geometry of " + config.string() + " refused: " + refusal +
                             "; the defaults PPI " + std::to_string(settings::default_ppi) +
                             ", ImageInches " + std::to_string(settings::default_image_inches) +
                             " and ResReductionFactor " +
                             std::to_string(settings::default_res_reduction_factor) + " are used";
    system_logger().log_error(text.c_str());
    std::fprintf(stderr, "kelvane: %s\n", text.c_str());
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
    signal_closer closer;
    {
        stop_signals.set_handler([&closer] { closer.start(); });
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
        closer.watch(&dialog);
        dialog.run_modal();
        stop_signals.set_handler({});
        closer.watch(nullptr);
        lock.release();
        message_sink::install(nullptr);
    }
    return false;
}
