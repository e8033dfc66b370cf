// Shows the main dialog in one language, idle, during a host acquisition and in set-up mode,
// over the simulated board and cameras, and writes a PNG picture of each; reports every text
// that does not fit its control. The environment chooses the cameras, the data volume and
// answers the boxes (KELVANE_CAMERAS, KELVANE_VOLUMES, KELVANE_UNATTENDED), as for the program.
// Usage: kelvane_main_dialog_shots <language code> <output folder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QThread>

#include "platform/registry/registry_store.h"
#include "station/core/registry/registry.h"
#include "station/ui/dialogs/QuorinSelector.h"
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
    for (int i = 0; i < 60; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// A text is clipped when the control is narrower or lower than the text needs.
int report_clipped(QWidget& dialog, const QString& name)
{
    int clipped = 0;
    for (QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            text = box->title();
        if (text.isEmpty())
            continue;
        const QSize needed = widget->minimumSizeHint();
        if (widget->width() < needed.width() || widget->height() < needed.height()) {
            std::fprintf(stderr, "%s: \"%s\" needs %dx%d, has %dx%d\n", name.toUtf8().constData(),
                         text.toUtf8().constData(), needed.width(), needed.height(),
                         widget->width(), widget->height());
            ++clipped;
        }
    }
    return clipped;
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <language code> <output folder>\n", argv[0]);
        return 2;
    }
    const auto code = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(QStringLiteral("."));
    const QString language =
        QString::fromLatin1(QuorinSelector::catalogue_of(QuorinSelector::row_of(code)))
            .section(QLatin1Char('.'), 0, 0);
    store_language(code);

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
            const QString file = out.filePath(QStringLiteral("%1-%2.png").arg(name, language));
            if (!dialog.grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
                status = 1;
            }
            if (report_clipped(dialog, name) != 0 && status == 0)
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
        dialog.route_command(CKelvaneDlg::close_button_id);
        QApplication::processEvents();
    }
    message_sink::install(nullptr);
    return status;
}
