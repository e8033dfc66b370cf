// Shows each of the station's dialogs in one language and writes a PNG picture of each, so
// that a person can look at the layouts; reports every text that does not fit its control.
// Usage: kelvane_dialog_shots <language code> <output folder>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QThread>

#include "platform/ui/dialog_base.h"
#include "station/ui/dialogs/CAboutDlg.h"
#include "station/ui/dialogs/LoggerDlg.h"
#include "station/ui/dialogs/OptionsDlg.h"
#include "station/ui/dialogs/QuorinSelector.h"
#include "station/ui/monitor/monitor_dlg.h"
#include "station/ui/monitor/monitor_log_i.h"
#include "station/ui/monitor/offset_dlg.h"

namespace {

class sample_log : public monitor_log_i
{
  public:
    monitor_record latest_record() override
    {
        monitor_record record;
        record.type = 5;
        record.a = 123456;
        record.b = 42;
        record.offset = -48;
        return record;
    }
    void edit_offset() override {}
};

struct shot
{
    const char* name;
    std::function<std::unique_ptr<dialog_base>()> make;
};

// A text is clipped when the control is narrower or lower than the text needs.
int report_clipped(dialog_base& dialog, const char* name)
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
        if (text.isEmpty())
            continue;
        QSize needed = widget->minimumSizeHint();
        if (widget->width() < needed.width() || widget->height() < needed.height()) {
            std::fprintf(stderr, "%s: \"%s\" needs %dx%d, has %dx%d\n", name,
                         text.toUtf8().constData(), needed.width(), needed.height(),
                         widget->width(), widget->height());
            ++clipped;
        }
    }
    return clipped;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <language code> <output folder>\n", argv[0]);
        return 2;
    }
    std::uint32_t code = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(QStringLiteral("."));
    QString language =
        QString::fromLatin1(QuorinSelector::catalogue_of(QuorinSelector::row_of(code)))
            .section(QLatin1Char('.'), 0, 0);

    // The selector loads the language's catalogue and makes it the source of every text.
    auto selector = std::make_unique<QuorinSelector>();
    selector->apply_language(true, code);

    static std::uint8_t create = 1;
    static std::uint8_t compress = 1;
    static std::uint8_t available = 0;
    static std::uint32_t recordings = 0;
    static sample_log log;
    std::vector<shot> shots{
        {"selector", [&] { return std::unique_ptr<dialog_base>(std::move(selector)); }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"logger", [] { return std::make_unique<LoggerDlg>(); }},
        {"options",
         [] {
             return std::make_unique<OptionsDlg>(
                 video_settings_view{&create, &compress, &available, &recordings});
         }},
        {"monitor",
         [] {
             auto monitor = std::make_unique<monitor_dlg>();
             monitor->set_logger(&log);
             return monitor;
         }},
        {"offset",
         [] {
             auto offset = std::make_unique<offset_dlg>();
             offset->set_current(-227);
             return offset;
         }},
    };
    int clipped = 0;
    for (const shot& s : shots) {
        std::unique_ptr<dialog_base> dialog = s.make();
        dialog->begin();
        dialog->show();
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
        QString file =
            out.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(s.name), language));
        if (!dialog->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.toUtf8().constData());
            return 1;
        }
        clipped += report_clipped(*dialog, s.name);
        dialog->hide();
    }
    return clipped == 0 ? 0 : 3;
}
