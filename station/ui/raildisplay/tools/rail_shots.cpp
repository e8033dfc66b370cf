// Shows the rail window in one language with a test image and the grid on, as the main dialog
// makes it, and writes a PNG picture of it (with the window manager's frame and title bar where
// there is one) and one of its context menu, so that a person can look at them.
// Usage: kelvane_rail_shots <language code> <output folder>
#include <cstdint>
#include <cstdio>
#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "station/acquisition/grabbers/image_producer.h"
#include "station/acquisition/mil/mil_factory_token.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/registry/registry.h"
#include "station/ui/dialogs/tools/shot_tool.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/raildisplay/RailWin.h"
#include "station/ui/raildisplay/display_controller.h"
#include "station/ui/raildisplay/rail_frame.h"

namespace {

// A stored image as the cameras might have seen it: dark ballast with a sleeper every foot,
// the rail head as a bright band along the track with its shadow beside it.
class test_image_producer : public image_producer
{
  public:
    bool produce(std::uint32_t, mem_buf_proxy* image, std::uint32_t*) override
    {
        const std::uint32_t lines = encoder_settings::global().image_lines();
        const std::uint32_t inch = encoder_settings::global().lines_per_inch();
        mem_2D_buf picture;
        picture.resize({512, lines});
        for (std::uint32_t y = 0; y < lines; ++y) {
            std::uint8_t* row = picture.data() + y * 512;
            const bool sleeper = y % (12 * inch) < 4 * inch;
            for (std::uint32_t x = 0; x < 512; ++x) {
                int v = 40 + static_cast<int>((x * 7 + y * 13) % 23);
                if (sleeper) {
                    v += 50;
                }
                if (x >= 190 && x < 320) {
                    v = 150 + static_cast<int>((x - 190) % 64);
                }
                if (x >= 170 && x < 190) {
                    v = 30;
                }
                row[x] = static_cast<std::uint8_t>(v);
            }
        }
        image->copy_from(picture);
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::optional<shot_tool::arguments> args = shot_tool::parse_arguments(argc, argv);
    if (!args)
        return 2;
    dialog_texts::use_catalogue(dialog_texts::load_catalogue(args->catalogue));
    registry_ensure_branch();

    image_buffer_registry images;
    test_image_producer producer;
    {
        display_controller controller;
        auto* frame = new rail_frame;
        const std::int32_t lines = encoder_settings::global().image_lines();
        frame->set_size({512, static_cast<std::uint32_t>(lines)});
        frame->set_transposed(1);
        if (!frame->create_window(nullptr, dialog_texts::string(111), 0xCF0000,
                                  {0, 0, lines + 20, 472}, nullptr, 0, 0, nullptr)) {
            std::fprintf(stderr, "the rail window cannot be made\n");
            delete frame;
            return 1;
        }
        RailWin* window = frame->window();
        controller.set_frame(frame);
        controller.set_producer(&producer);
        controller.show(42);
        window->on_command(RailWin::cmd_grid);
        // Under a window manager, as the operator sees it: with its frame and title bar, taken
        // from the screen once the frame is there and the window has been placed for it.
        for (int i = 0; i < 500 && window->windowHandle()->frameMargins().top() == 0; ++i)
            shot_tool::settle(1);
        shot_tool::settle(20);
        const window_rect outer = window->window_rectangle();
        if (!shot_tool::save(
                QGuiApplication::primaryScreen()->grabWindow(0, outer.left, outer.top,
                                                             static_cast<int>(outer.width()),
                                                             static_cast<int>(outer.height())),
                args->out.filePath(QStringLiteral("railwin-%1.png").arg(args->language))))
            return 1;

        // The context menu, taken from the screen while its popup runs.
        const QString menu_file =
            args->out.filePath(QStringLiteral("railwin-menu-%1.png").arg(args->language));
        bool saved = false;
        RailWin::set_menu_responder({});
        QTimer::singleShot(300, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shot_tool::settle(20);
                const QRect area =
                    menu->geometry().united(QRect(menu->pos() - QPoint(40, 40), QSize(40, 40)));
                saved = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .save(menu_file);
                menu->close();
            }
        });
        window->on_rbutton_up(window->client()->mapToGlobal(QPoint(120, 80)));
        if (!saved) {
            std::fprintf(stderr, "cannot write %s\n", menu_file.toUtf8().constData());
            return 1;
        }
    }
    mil_factory_token().destroy();
    return 0;
}
