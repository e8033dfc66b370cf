// The rail window made as the main dialog makes it, over any saved placement: the input, cut
// or padded with zeros to the record's 44 bytes, is the "RailWin" value. The window must stay
// within the screens' size whatever the record says, save the rectangle it stood at when it
// goes, and the next window must be put back at exactly that rectangle.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "fuzz/scratch_folder.h"
#include "station/acquisition/mil/mil_factory_token.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/registry/registry.h"
#include "station/ui/raildisplay/RailWin.h"
#include "station/ui/raildisplay/window_placement.h"

// Fontconfig keeps caches for the life of the process, which LeakSanitizer reports at exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// The overlapped window with caption, system menu, sizing border, minimise and maximise.
constexpr std::uint32_t overlapped_window = 0xCF0000;

[[noreturn]] void fail(const char* what, const window_rect& r)
{
    std::fprintf(stderr, "rail placement: %s (%d, %d, %d, %d)\n", what, r.left, r.top, r.right,
                 r.bottom);
    std::abort();
}

// What a whole process of the station has around its rail window: the application on the
// offscreen platform, its registry branch in a folder of its own and the image-buffer registry.
void set_up()
{
    static const bool done = [] {
        const std::filesystem::path home = fuzz::scratch_folder() / "config";
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        registry_ensure_branch();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "rail_placement_fuzz";
        static char* argv[] = {name, nullptr};
        // Never destroyed: the process ends with the application still in use by Qt's globals.
        new QApplication(argc, argv);
        new image_buffer_registry;
        return true;
    }();
    (void)done;
}

struct stand
{
    window_rect placed; // as Create left it
    window_rect stood;  // once the platform had its say, when it was closed
};

// Makes the window, then closes it as the operator does.
stand show_and_close()
{
    const std::uint32_t lines = encoder_settings::global().image_lines();
    auto* w = new RailWin;
    w->set_size({512, lines});
    w->set_transposed(1);
    const window_rect given{0, 0, static_cast<std::int32_t>(lines) + 20, 472};
    if (!w->Create(nullptr, QStringLiteral("Rail"), overlapped_window, given, nullptr, 0, 0,
                   nullptr)) {
        std::fprintf(stderr, "rail placement: the window was not made\n");
        std::abort();
    }
    stand s;
    s.placed = w->window_rectangle();
    QCoreApplication::processEvents();
    s.stood = w->window_rectangle();
    QPointer<RailWin> alive(w);
    w->close_and_delete();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (alive != nullptr)
        fail("the closed window is still there", s.stood);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    set_up();
    window_placement::bytes record{};
    std::copy_n(data, std::min(size, record.size()), record.begin());
    registry_set_program_binary(u"RailWin", record.data(), window_placement::record_size);

    const stand first = show_and_close();
    const QRect screens = QGuiApplication::primaryScreen()->virtualGeometry();
    for (const window_rect& r : {first.placed, first.stood}) {
        if (r.width() > screens.width() || r.height() > screens.height())
            fail("the window is larger than the screens", r);
    }
    const std::optional<window_placement> saved = window_placement::load();
    if (!saved || saved->normal != first.stood)
        fail("the window did not save where it stood", first.stood);
    // Where the platform moves a window (the offscreen one keeps a frame left of the screen
    // on it), the window stands elsewhere than it was put: what it restores is what it saved.
    if (show_and_close().placed != first.stood)
        fail("the saved placement did not bring the window back", first.stood);
    mil_factory_token().destroy();
    return 0;
}
