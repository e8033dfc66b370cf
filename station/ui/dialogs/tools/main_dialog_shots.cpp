// Shows the main dialog in one language, idle, during a host acquisition, in set-up mode and in
// test mode (Set-up disabled), over the simulated board and cameras, and writes a PNG picture
// of each; reports every text
// that does not fit its control. The environment chooses the cameras, the data volume and
// answers the boxes (KELVANE_CAMERAS, KELVANE_VOLUMES, KELVANE_UNATTENDED), as for the program.
// Usage: kelvane_main_dialog_shots <language code> <output folder>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <QApplication>
#include <QString>

#include "platform/registry/registry_store.h"
#include "station/core/registry/registry.h"
#include "station/ui/dialogs/tools/shot_tool.h"
#include "station/ui/look/window_message_sink.h"
#include "station/ui/maindlg/CKelvaneDlg.h"

namespace {

constexpr std::u16string_view program_branch = u"SOFTWARE\\Korvath Rail\\Trevik7260";

// The selector starts on the language stored by its last run.
void store_language(std::uint32_t code)
{
    registry_ensure_branch();
    registry_value language;
    language.type = registry_type::dword;
    language.data.resize(4);
    std::memcpy(language.data.data(), &code, 4);
    registry_value gige;
    gige.type = registry_type::binary;
    gige.data = {1};
    registry_store::set(program_branch, u"language", language);
    registry_store::set(program_branch, u"gige", gige);
}

// Long enough for several of the panel's 100 ms ticks.
void settle()
{
    shot_tool::settle(60);
}

// As the host thread calls the dialog.
void on_host_thread(const std::function<void()>& call)
{
    std::thread host(call);
    host.join();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::optional<shot_tool::arguments> args = shot_tool::parse_arguments(argc, argv);
    if (!args)
        return 2;
    store_language(args->code);

    window_message_sink sink;
    message_sink::install(&sink);
    int status = 0;
    {
        CKelvaneDlg dialog(nullptr);
        if (dialog.exit_requested()) {
            std::fprintf(stderr, "the selector was not answered\n");
            message_sink::install(nullptr);
            return 1;
        }
        dialog.begin();
        if (!dialog.started()) {
            std::fprintf(stderr, "the system did not start\n");
            status = 1;
        }
        dialog.show();
        auto shoot = [&](const char* state) {
            settle();
            const QString name = QStringLiteral("main-%1").arg(QLatin1String(state));
            if (!shot_tool::save(
                    dialog.grab(),
                    args->out.filePath(QStringLiteral("%1-%2.png").arg(name, args->language))))
                status = 1;
            if (shot_tool::report_clipped(dialog, name) != 0 && status == 0)
                status = 3;
        };
        shoot("idle");
        on_host_thread([&] { dialog.start_acquisition(u"Shots", false); });
        shoot("acquiring");
        on_host_thread([&] { dialog.stop_acquisition(); });
        settle();
        dialog.route_command(CKelvaneDlg::setup_button_id);
        shoot("setup");
        dialog.route_command(CKelvaneDlg::setup_button_id);
        // The box as a click leaves it, then its command.
        dialog.set_checked(CKelvaneDlg::test_mode_id, true);
        dialog.route_command(CKelvaneDlg::test_mode_id);
        shoot("testmode");
        dialog.set_checked(CKelvaneDlg::test_mode_id, false);
        dialog.route_command(CKelvaneDlg::test_mode_id);
        dialog.route_command(CKelvaneDlg::close_button_id);
        QApplication::processEvents();
    }
    message_sink::install(nullptr);
    return status;
}
