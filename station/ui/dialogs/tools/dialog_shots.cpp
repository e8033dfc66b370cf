// Shows each of the station's dialogs in one language and writes a PNG picture of each, so
// that a person can look at the layouts; reports every text that does not fit its control.
// Usage: kelvane_dialog_shots <language code> <output folder>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QString>

#include "platform/ui/dialog_base.h"
#include "station/ui/dialogs/CAboutDlg.h"
#include "station/ui/dialogs/LoggerDlg.h"
#include "station/ui/dialogs/OptionsDlg.h"
#include "station/ui/dialogs/QuorinSelector.h"
#include "station/ui/dialogs/tools/shot_tool.h"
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::optional<shot_tool::arguments> args = shot_tool::parse_arguments(argc, argv);
    if (!args)
        return 2;

    // The selector loads the language's catalogue and makes it the source of every text.
    auto selector = std::make_unique<QuorinSelector>();
    selector->apply_language(true, args->code);

    static std::uint8_t create = 1;
    static std::uint8_t compress = 1;
    static std::uint8_t available = 0;
    static sample_log log;
    std::vector<shot> shots{
        {"selector", [&] { return std::unique_ptr<dialog_base>(std::move(selector)); }},
        {"about", [] { return std::make_unique<CAboutDlg>(); }},
        {"logger", [] { return std::make_unique<LoggerDlg>(); }},
        {"options",
         [] {
             return std::make_unique<OptionsDlg>(
                 video_settings_view{&create, &compress, &available, [] { return 0u; }});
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
        shot_tool::settle(20);
        const QString name = QLatin1String(s.name);
        if (!shot_tool::save(
                dialog->grab(),
                args->out.filePath(QStringLiteral("%1-%2.png").arg(name, args->language))))
            return 1;
        clipped += shot_tool::report_clipped(*dialog, name);
        dialog->hide();
    }
    return clipped == 0 ? 0 : 3;
}
