/*
 * Runs the station from one dialog: it starts the acquisition, the display and the host link,
 * keeps the panel up to date, and takes the system down again. The constructor loads the settings
 * and runs the selector, on_init_dialog starts the system, and stop_system ends it once, whichever
 * way the dialog closes. Host operations and button clicks that change the working mode do so
 * under mode_lock_; workers deliver their reports to the host through link_. Code that may run off
 * the user-interface thread changes the controls through run_on_gui. The operator's choices live
 * in fields that update_data reads from the buttons and update_controls writes back.
 */
#include "station/ui/maindlg/CKelvaneDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/files/volume_table.h"
#include "platform/ui/color_button.h"
#include "platform/ui/dialog_result.h"
#include "platform/ui/frame_tracker.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_progress_bar.h"
#include "station/acquisition/controllers/dc_controller.h"
#include "station/acquisition/grabbers/setup_image_producer.h"
#include "station/acquisition/grabbers/storage_image_producer.h"
#include "station/acquisition/imagefiles/img_convertor.h"
#include "station/acquisition/mil/video_settings.h"
#include "station/acquisition/requests/image_request.h"
#include "station/acquisition/requests/report_cmd.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/acquisition/serial/camera_serial.h"
#include "station/core/config/KelvaneXML.h"
#include "station/core/folders/file_system.h"
#include "station/core/geometry/adjust_image.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/globals/process_global.h"
#include "station/core/log/system_logger.h"
#include "station/host/clocksync/position_pair.h"
#include "station/host/protocol/host_messages.h"
#include "station/host/thread/host_link.h"
#include "station/ui/dialogs/CAboutDlg.h"
#include "station/ui/dialogs/QuorinSelector.h"
#include "station/ui/dialogs/video_options_edit.h"
#include "station/ui/diskwatch/disk_watcher_owner.h"
#include "station/ui/diskwatch/statvfs_volume.h"
#include "station/ui/maindlg/panel_rules.h"
#include "station/ui/maindlg/status_panel.h"
#include "station/ui/monitor/window_data_log_dialogs.h"
#include "station/ui/raildisplay/display_controller.h"
#include "station/ui/raildisplay/rail_frame.h"
#include "station/ui/settings/display_settings.h"

namespace {

// The timer's process-wide tick counters.
std::atomic<std::uint32_t> temperature_ticks{0};
std::atomic<std::uint32_t> log_ticks{0};

// Compared with > before the counters are raised at the end of on_timer: the log is flushed when
// its counter stands at 26, is then reset and leaves that call at 1, so flushes are 26 timer calls
// apart. The temperatures come 551 calls apart in the same way.
constexpr std::uint32_t temperature_period = 550;
constexpr std::uint32_t log_period = 25;
constexpr std::uint16_t test_request_length = 64;

img_convertor* convertor()
{
    return process_global<img_convertor>::get();
}

// The data-collection controller as the worker threads see it.
class controller_work : public acquisition_work
{
  public:
    explicit controller_work(dc_controller& controller) : controller_(controller) {}
    void poll_mergers() override { controller_.poll_mergers(); }
    void serve_requests() override { controller_.serve_requests(); }
    bool serve_idle() override
    {
        image_request_server& server = controller_.request_server();
        return !server.active() && server.deferred_count() == 0;
    }
    void wake() override
    {
        // A stopped server ends its wait; the controller's stop normally did this already.
        image_request_server& server = controller_.request_server();
        if (server.active())
            server.stop();
    }

  private:
    // A reference, not owned: stop_system joins the workers and drops this object before it
    // deletes the controller.
    dc_controller& controller_;
};

// A UTF-16 session name from the host, as far as its terminator.
std::u16string_view session_name(const char16_t* name)
{
    // A null name gives an empty view, since building a view from a null pointer is undefined. The
    // view does not copy the characters, so the host's buffer must stay in place until the session
    // is opened.
    if (!name)
        return {};
    return std::u16string_view(name);
}

QIcon program_icon()
{
    // The program's icon: a rail on the station's grey.
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0x66, 0x66, 0x66));
    QPainter painter(&pixmap);
    painter.fillRect(4, 12, 24, 3, Qt::white);
    painter.fillRect(4, 19, 24, 3, Qt::white);
    for (int x = 6; x < 28; x += 6)
        painter.fillRect(x, 10, 2, 14, QColor(0xC0, 0xC0, 0xC0));
    return QIcon(pixmap);
}

} // namespace

CKelvaneDlg::CKelvaneDlg(QWidget* parent)
    : CommonDlg(template_id, parent), disk_watcher_(std::make_unique<disk_watcher_owner>())
{
    set_name(QStringLiteral("CKelvaneDlg"));
    // Owned by this dialog, though the store works on it: stop_system saves and deletes it, and
    // the destructor deletes it when the system was neither started nor stopped.
    settings_ = new display_settings;
    settings_store_.bind(settings_);
    settings_store_.load();
    run_selector();
    if (exit_requested_)
        return;
    read_version();
    icon_ = program_icon();
}

CKelvaneDlg::~CKelvaneDlg()
{
    // A dialog destroyed while its system runs stops it first: its threads use the members.
    if (started_ && !stopped_)
        stop_system();
    // A dialog that was never started still owns its settings record.
    if (!started_ && !stopped_)
        delete settings_;
    delete producer_;
}

// Shows the selector until it ends with a final answer: OK stores the camera interface and the
// language, anything else sets exit_requested_. OK after a change of language is not final and
// brings the selector up again.
void CKelvaneDlg::run_selector()
{
    QuorinSelector selector(nullptr);
    // For unattended runs the interface may be chosen in the environment, as its button would.
    int preset = 0;
    if (const char* cameras = std::getenv("KELVANE_CAMERAS")) {
        const std::string_view choice = cameras;
        if (choice == "gige")
            preset = 1087;
        else if (choice == "grabber")
            preset = 1092;
    }
    for (;;) {
        if (!selector.resource_handle()) {
            std::fprintf(stderr, "Kelvane: no language catalogue: the selector cannot be shown\n");
            exit_requested_ = true;
            return;
        }
        // Reset on each round, or one change of language would make every later OK start another
        // round.
        selector.clear_language_changed();
        int result = 0;
        // The preset command goes through the selector's own routing, so is_gige() below answers
        // as after a real click, without a modal loop.
        if (preset != 0) {
            selector.begin();
            selector.route_command(preset);
            result = IDOK;
        } else {
            result = selector.run_modal();
        }
        if (result == IDOK && selector.language_changed())
            continue;
        if (result == IDOK) {
            // The selector goes out of scope on return, so what start_system and strings() need
            // later is copied out first.
            is_gige_ = selector.is_gige();
            language_code_ = selector.language_code();
            language_module_ = selector.resource_handle();
            return;
        }
        if (result != IDCANCEL)
            std::fprintf(stderr, "Kelvane: the selector could not be shown (result %d)\n", result);
        // Cancel ends the program; so does a selector that cannot run, which would otherwise
        // be shown again without end.
        exit_requested_ = true;
        return;
    }
}

void CKelvaneDlg::read_version()
{
    const auto version = CAboutDlg::program_version();
    if (!version)
        return;
    char text[64];
    std::snprintf(text, sizeof text, " - %u.%u.%u.%u", (*version)[0], (*version)[1], (*version)[2],
                  (*version)[3]);
    version_suffix_ = QString::fromLatin1(text);
    const std::string record = std::string("Kelvane") + text + "\n";
    system_logger().log_debug(record.c_str());
}

const string_source* CKelvaneDlg::strings() const
{
    // Points into the language module rather than at a copy: the module must outlive its use by
    // on_timer. Null when no module was chosen.
    return language_module_ ? &language_module_->source : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Controls

void CKelvaneDlg::build_controls()
{
    auto text = [](int id) { return dialog_texts::control(template_id, id); };
    auto* layout = new QVBoxLayout(this);

    status_panel_ = new status_panel(this);
    add_control(status_panel_id, status_panel_);
    layout->addWidget(status_panel_);

    auto* bars = new QGridLayout;
    auto* free_label = new QLabel(this);
    auto* size_label = new QLabel(this);
    add_control(1006, free_label);
    add_control(1007, size_label);
    free_space_bar_ = new text_progress_bar(this);
    data_size_bar_ = new text_progress_bar(this);
    add_control(free_space_bar_id, free_space_bar_);
    add_control(data_size_bar_id, data_size_bar_);
    bars->addWidget(free_label, 0, 0);
    bars->addWidget(free_space_bar_, 0, 1);
    bars->addWidget(size_label, 1, 0);
    bars->addWidget(data_size_bar_, 1, 1);
    bars->setColumnStretch(1, 1);
    layout->addLayout(bars);

    auto* camera_row = new QHBoxLayout;
    auto* side_box = new QGroupBox(this);
    add_control(1008, side_box);
    auto* side_layout = new QVBoxLayout(side_box);
    auto* left = new QRadioButton(side_box);
    auto* right = new QRadioButton(side_box);
    add_control(left_side_id, left);
    add_control(right_side_id, right);
    side_layout->addWidget(left);
    side_layout->addWidget(right);
    auto* side_group = new QButtonGroup(this);
    side_group->addButton(left, 0);
    side_group->addButton(right, 1);
    camera_row->addWidget(side_box);
    auto* setup_column = new QVBoxLayout;
    setup_button_ = new color_button(this);
    add_control(setup_button_id, setup_button_);
    auto* test_box = new QCheckBox(this);
    add_control(test_mode_id, test_box);
    auto* monitor = new color_button(this);
    add_control(monitor_button_id, monitor);
    setup_column->addWidget(setup_button_);
    setup_column->addWidget(test_box);
    setup_column->addWidget(monitor);
    camera_row->addLayout(setup_column, 1);
    layout->addLayout(camera_row);

    auto* offset_row = new QHBoxLayout;
    auto* offset_box = new QGroupBox(this);
    add_control(1084, offset_box);
    auto* offset_layout = new QHBoxLayout(offset_box);
    auto* down = new color_button(offset_box);
    auto* shown = new QLabel(offset_box);
    auto* up = new color_button(offset_box);
    shown->setAlignment(Qt::AlignCenter);
    shown->setMinimumWidth(shown->fontMetrics().averageCharWidth() * 8);
    add_control(offset_down_id, down);
    add_control(offset_shown_id, shown);
    add_control(offset_up_id, up);
    offset_layout->addWidget(down);
    offset_layout->addWidget(shown, 1);
    offset_layout->addWidget(up);
    offset_row->addWidget(offset_box, 1);
    auto* ppi_box = new QGroupBox(this);
    add_control(1089, ppi_box);
    auto* ppi_layout = new QVBoxLayout(ppi_box);
    auto* ppi96 = new QRadioButton(ppi_box);
    auto* ppi32 = new QRadioButton(ppi_box);
    add_control(ppi_96_id, ppi96);
    add_control(ppi_32_id, ppi32);
    ppi_layout->addWidget(ppi96);
    ppi_layout->addWidget(ppi32);
    auto* ppi_group = new QButtonGroup(this);
    ppi_group->addButton(ppi96, 0);
    ppi_group->addButton(ppi32, 1);
    offset_row->addWidget(ppi_box);
    layout->addLayout(offset_row);

    auto* counts = new QGridLayout;
    auto* frames_label = new QLabel(this);
    auto* frames = new QLabel(this);
    auto* pending_label = new QLabel(this);
    auto* pending = new QLabel(this);
    add_control(1015, frames_label);
    add_control(frame_count_id, frames);
    add_control(1023, pending_label);
    add_control(pending_conversions_id, pending);
    counts->addWidget(frames_label, 0, 0);
    counts->addWidget(frames, 0, 1);
    counts->addWidget(pending_label, 1, 0);
    counts->addWidget(pending, 1, 1);
    counts->setColumnStretch(1, 1);
    auto* close = new color_button(this);
    close->setMinimumHeight(36);
    add_control(close_button_id, close);
    counts->addWidget(close, 0, 2, 2, 1);
    layout->addLayout(counts);

    // The controls whose text is fixed by the template. The status panel, the two bars, the offset
    // and the two counts are left out because their contents are set while the dialog runs.
    const int texts[] = {1006,           1007,
                         1008,           left_side_id,
                         right_side_id,  setup_button_id,
                         test_mode_id,   monitor_button_id,
                         1084,           offset_down_id,
                         offset_up_id,   1089,
                         ppi_96_id,      ppi_32_id,
                         1015,           1023,
                         close_button_id};
    for (int id : texts)
        set_control_text(id, text(id));

    // add_control routes each button's click (radio buttons and the test-mode box too) as the
    // command of its id, once.
    on_command(setup_button_id, [this] { setup_button_clicked(); });
    on_command(left_side_id, [this] { update_data(); });
    on_command(right_side_id, [this] { update_data(); });
    on_command(test_mode_id, [this] { test_mode_clicked(); });
    on_command(monitor_button_id, [this] {
        if (collector_)
            collector_->show_monitor();
    });
    on_command(offset_down_id, [this] { offset_clicked(-48); });
    on_command(offset_up_id, [this] { offset_clicked(48); });
    on_command(ppi_96_id, [this] { ppi_clicked(0); });
    on_command(ppi_32_id, [this] { ppi_clicked(1); });
    on_command(close_button_id, [this] { on_cancel(); });
    on_command(about_command, [this] { on_system_command(about_command); });
    on_command(options_command, [this] { on_system_command(options_command); });
}

void CKelvaneDlg::update_data()
{
    // The reverse of update_controls: takes the operator's choices from the buttons into the
    // fields. A control that is not found leaves its field as it was.
    if (auto* right = control_as<QRadioButton>(right_side_id))
        side_choice_ = right->isChecked() ? 1 : 0;
    if (auto* ppi32 = control_as<QRadioButton>(ppi_32_id))
        ppi_choice_ = ppi32->isChecked() ? 1 : 0;
}

void CKelvaneDlg::update_controls()
{
    // One button of the pair is checked; the exclusive group clears the other. setChecked does not
    // emit clicked, so showing a choice does not run its command again.
    if (auto* button = control_as<QRadioButton>(side_choice_ == 0 ? left_side_id : right_side_id))
        button->setChecked(true);
    if (auto* button = control_as<QRadioButton>(ppi_choice_ == 0 ? ppi_96_id : ppi_32_id))
        button->setChecked(true);
    set_control_text(frame_count_id, QString::number(frame_count_));
    set_control_text(pending_conversions_id, QString::number(pending_conversions_));
    set_control_text(offset_shown_id, QString::number(offset_shown_));
}

void CKelvaneDlg::position_window()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window manager frames the dialog only once it is shown: placed again then, so that
    // the frame, not the client, keeps the distances.
    if (!frame_)
        frame_ = std::make_unique<frame_tracker>(this, [this](QMargins) { position_window(); });
    adjustSize();
    const QRect area = screen->availableGeometry();
    const QMargins frame = frame_->update();
    const QSize outer = size().grownBy(frame);
    // QRect::right() is the last column inside, hence the + 1. With an area of 1920 by 1040 at the
    // origin and an outer size of 600 by 700, the corner is at 1920 - 5 - 600 = 1315 and 1040 - 45
    // - 700 = 295.
    const QPoint corner(area.right() + 1 - 5 - outer.width(),
                        area.bottom() + 1 - 45 - outer.height());
    // setGeometry takes the client rectangle, so the corner moves in by the left and top margins.
    setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), size()));
    update();
}

bool CKelvaneDlg::on_init_dialog()
{
    CommonDlg::on_init_dialog();
    const QString about = dialog_texts::string(101);
    if (!about.isEmpty()) {
        if (video_enabled())
            add_system_menu_entry(options_command, dialog_texts::string(127));
        add_system_menu_entry(about_command, about);
    }
    setWindowIcon(icon_);
    // Seeds the number that start_test_mode draws for its session name.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    setWindowTitle(dialog_texts::string(105) + version_suffix_);
    // Installed before the system starts, and withdrawn by stop_system, because the pointer handed
    // over here remains owned by this dialog.
    data_log_dialogs_ = std::make_unique<window_data_log_dialogs>(this);
    data_log_dialogs::install(data_log_dialogs_.get());
    check_data_volume();
    update_controls();
    start_system();
    paint_status();
    close_back_colour_ = 250;
    close_text_colour_ = 0;
    if (auto* close = control_as<color_button>(close_button_id))
        set_button_colors(*close, close_back_colour_, close_text_colour_);
    position_window();
    return true;
}

void CKelvaneDlg::on_ok()
{
    // The system is down before the base class ends the dialog. A second way out, such as the
    // destructor, finds stopped_ set and does not repeat the work.
    stop_system();
    CommonDlg::on_ok();
}

void CKelvaneDlg::on_cancel()
{
    stop_system();
    CommonDlg::on_cancel();
}

void CKelvaneDlg::on_system_command(int command)
{
    if (command == about_command) {
        CAboutDlg about;
        // setParent without flags would clear the window flags and embed the box in this dialog;
        // passing them keeps it a window of its own.
        about.setParent(this, about.windowFlags());
        about.run_modal();
    } else if (command == options_command) {
        // The dialog edits copies of the process-wide settings; OK writes them back unless a
        // recording is in progress at that moment.
        edit_video_options(this);
    }
}

// ---------------------------------------------------------------------------------------------
// System start and stop

bool CKelvaneDlg::start_system()
{
    if (started_) {
        update_controls();
        return true;
    }
    setWindowTitle(dialog_texts::string(106) + version_suffix_);
    if (!is_gige_)
        setup_cameras();
    factory_token_.create(is_gige_);

    const std::int32_t image_lines = encoder_settings::global().image_lines();
    display_ = new display_controller;
    auto* frame = new rail_frame;
    // The frame is 512 by image_lines but is shown transposed, so the lines run along the window's
    // width: 1000 lines give a window 1020 wide.
    frame->set_size({512, static_cast<std::uint32_t>(image_lines)});
    frame->set_transposed(1);
    // An overlapped window with caption, system menu, sizing border, minimise and maximise.
    constexpr std::uint32_t rail_window_style = 0xCF0000;
    const window_rect rail_window_rect{0, 0, image_lines + 20, 472};
    frame->create_window(nullptr, dialog_texts::string(111), rail_window_style, rail_window_rect,
                         nullptr, 0, 0, nullptr);
    display_->set_frame(frame);

    // Set before the controller exists, so reports have a receiver from the first one on. Until
    // link_ is set further down, they do not reach the host.
    report_cmd::set_target(this);
    collector_ = new dc_controller;
    work_ = std::make_unique<controller_work>(*collector_);

    const std::uint32_t ppi = settings_->ppi();
    // 96 is the first choice and any other value the second, so a stored 32 gives ppi_choice_ 1
    // and passes 1 to init.
    ppi_choice_ = ppi == 96 ? 0 : 1;
    std::uint64_t identifier = 0;
    collector_->init(ppi != 96 ? 1 : 0, &identifier, is_gige_ ? 1 : 0);
    collector_->set_ppi(ppi);

    load_video_settings(video_enabled() ? 1 : 0);

    free_space_bar_->set_text_on_bar_color(0);
    data_size_bar_->set_text_on_bar_color(0);
    data_size_bar_->set_show_percent(false);

    start_disk_watcher();
    setWindowTitle(dialog_texts::string(107) + version_suffix_);
    timer_id_ = set_timer(timer_id_, 100);
    display_ticks_ = 0;
    if (img_convertor* c = convertor())
        c->start(fastquit_);
    started_ = true;

    adjust_image offset;
    offset.adjust_offset(settings_->offset());
    // Read back rather than copied from the settings, so that the panel shows the offset
    // adjust_image holds and not merely the one asked for.
    offset_shown_ = offset.get_offset();
    // The host thread connects at once and a host starts its acquisition as soon as it is
    // logged in; every host operation before started_ is dropped although the protocol still
    // acknowledges it, so the host would wait on an acquisition that never ran. The link
    // comes last, when the system serves the host at the image offset it will keep.
    link_ = new host_link(this);
    update();
    update_controls();
    return started_;
}

// Asks the operator to retry until the cameras answer. Cancel returns true as well and leaves the
// exposure unset, and start_system goes on without them.
bool CKelvaneDlg::setup_cameras()
{
    camera_serial serial;
    while (!serial.check_cameras()) {
        const QString text = dialog_texts::string(112).left(100);
        if (message_box::show(this, text, dialog_texts::string(105),
                              MB_RETRYCANCEL | MB_ICONQUESTION) != IDRETRY)
            return true;
    }
    double exposure = 22.0;
    KelvaneXML config(file_system().config_path().string().c_str());
    if (config.find_camera_section())
        exposure = config.exposure_time();
    serial.set_exposure(exposure);
    return true;
}

// Reads the configuration file anew on each call, so a caller sees the file as it is then. Both
// the section and its switch are needed.
bool CKelvaneDlg::video_enabled()
{
    KelvaneXML config(file_system().config_path().string().c_str());
    return config.find_video_section() != 0 && config.video_enable();
}

// Takes the system down in the order of use: first the sources of work (timer, reports, host
// operations), then the worker threads, the link, the controller and the display, and last the
// settings and the watcher. Runs once; stopped_ is set first, so a nested or later call returns at
// once.
void CKelvaneDlg::stop_system()
{
    if (stopped_)
        return;
    stopped_ = true;
    kill_timer(timer_id_);
    // Saved while the record still exists; it is deleted further down.
    if (settings_)
        settings_store_.save();
    setWindowTitle(dialog_texts::string(108) + version_suffix_);
    report_cmd::clear_target();
    {
        // From here on the host's commands find the system stopped and do nothing.
        std::lock_guard guard(mode_lock_);
        started_ = false;
        acquisition_active_ = false;
        // The workers are merely told to end while the lock is held. The join comes after it is
        // released, because a thread being waited for might itself need mode_lock_ to finish.
        workers_.stop();
    }
    // The worker threads use the controller, the server and (through the reports) the link:
    // they end before any of those goes.
    workers_.join();
    // The exchange hides the link before it is destroyed: a later load in paint_status finds null.
    if (host_link* link = link_.exchange(nullptr)) {
        link->stop();
        delete link;
    }
    if (collector_) {
        collector_->shutdown();
        work_.reset();
        delete collector_;
        collector_ = nullptr;
    }
    // The display lets go of the producer before it is deleted; replace_producer follows the same
    // rule.
    if (display_)
        display_->set_producer(nullptr);
    delete producer_;
    producer_ = nullptr;
    delete display_;
    display_ = nullptr;
    // Created before the controller and the display, and destroyed after both.
    factory_token_.destroy();
    if (img_convertor* c = convertor())
        c->stop();
    delete settings_;
    settings_ = nullptr;
    settings_store_.bind(nullptr);
    stop_disk_watcher();
    if (data_log_dialogs::installed() == data_log_dialogs_.get())
        data_log_dialogs::install(nullptr);
}

void CKelvaneDlg::start_disk_watcher()
{
    disk_watcher_->start(handle());
}

void CKelvaneDlg::stop_disk_watcher()
{
    disk_watcher_->stop();
}

// ---------------------------------------------------------------------------------------------
// Host operations (host thread)

void CKelvaneDlg::start_acquisition(const char16_t* name, bool run_direct)
{
    // Held to the end, so that stop_system cannot pull the controller away between the test of
    // started_ and its last use.
    std::lock_guard guard(mode_lock_);
    if (!started_)
        return;
    // stop_setup takes mode_lock_ again, so the lock must allow the same thread to enter twice.
    if (setup_mode_)
        stop_setup();
    // Test requests must never reach the host's session: test mode ends before it starts.
    if (test_mode_)
        leave_test_mode_for_host();
    acquisition_active_ = true;
    workers_.start(work_.get());
    // Resolution and test mode stay fixed until stop_acquisition gives the controls back.
    set_ppi_buttons_enabled(false);
    set_test_box_enabled(false);
    if (img_convertor* c = convertor())
        c->pause();
    // Opened before the controller starts, so the first image already belongs to this session.
    file_system().open_session(session_name(name));
    collector_->set_mode(1);
    // The registry is cleared here, before the first report of the new session can mark an
    // id; the producer itself is the display's and changes on the user-interface thread.
    if (stored_frame_registry* stored = process_global<stored_frame_registry>::get())
        stored->clear();
    // This may run after start_acquisition has returned, so the producer is created inside the
    // lambda: a change that is dropped has allocated nothing.
    run_on_gui([this] {
        // A change queued before the system stopped finds nothing to show into.
        if (!stopped_)
            replace_producer(new storage_image_producer);
    });
    clock_mapper_.set_enabled(true);
    if (run_direct)
        collector_->run();
    else
        collector_->start();
    stop_disk_watcher();
    grey_bars();
    set_status(0);
}

void CKelvaneDlg::stop_acquisition()
{
    std::lock_guard guard(mode_lock_);
    if (!started_)
        return;
    acquisition_active_ = false;
    // Told to end but not waited for; the join is in stop_system.
    workers_.stop();
    collector_->stop();
    set_status(4);
    if (img_convertor* c = convertor())
        c->resume();
    clock_mapper_.set_enabled(false);
    set_ppi_buttons_enabled(true);
    set_test_box_enabled(true);
    start_disk_watcher();
}

void CKelvaneDlg::host_reset()
{
    stop_acquisition();
    clock_mapper_.reset();
}

void CKelvaneDlg::set_simulation(bool on)
{
    std::lock_guard guard(mode_lock_);
    if (!started_)
        return;
    collector_->set_simulation(on ? 1 : 0);
    set_status(on ? 2 : 0);
}

void CKelvaneDlg::request_image(image_request* request, std::uint32_t position, bool flag)
{
    std::lock_guard guard(mode_lock_);
    if (!started_ || !request)
        return;
    if (flag)
        collector_->request_image(*request);
    else
        collector_->request_image_recorded(*request, position);
    // The request is handed over first, so a worker woken by this finds it.
    workers_.notify();
}

void CKelvaneDlg::request_test_image(std::uint8_t side, std::uint32_t id, std::int32_t position,
                                     std::uint16_t length)
{
    std::lock_guard guard(mode_lock_);
    if (!started_ || position < 1)
        return;
    image_request request;
    request.side = side;
    request.position = position;
    request.length = length;
    request.id = id;
    collector_->request_image(request);
    workers_.notify();
}

void CKelvaneDlg::request_display(std::uint32_t image_id)
{
    if (!started_)
        return;
    // While video_settings::create() yields true, a request that comes fewer than
    // display_throttle_ticks timer calls after the last accepted one is dropped, not postponed.
    // display_ticks_ restarts on acceptance alone, so dropped requests do not lengthen the pause.
    if (video_settings::create() && display_ticks_ < display_throttle_ticks)
        return;
    display_requests_.request(image_id);
    display_ticks_ = 0;
}

bool CKelvaneDlg::map_position(msg_position_sync* body)
{
    return clock_mapper_.sync_clock(&body->clock);
}

void CKelvaneDlg::report_status(std::int32_t first, std::uint32_t second)
{
    // Remain 0 when the system is stopped; the zeros still go to the mapper and, if there is a
    // link, to the host.
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    std::uint32_t frames = 0;
    std::lock_guard guard(mode_lock_);
    if (started_ && collector_)
        collector_->grab_counts(&left, &right, &frames, 0, nullptr);
    const std::int32_t larger =
        std::max(static_cast<std::int32_t>(left), static_cast<std::int32_t>(right));
    const std::uint32_t elapsed = clock_mapper_.elapsed_ms();
    // With counts 1200 and 1180 at 5000 ms and a host reporting 1000 at 4900, the pairs are (5000,
    // 1200) and (4900, 1000), which makes the offset 1200 - 1000 = 200.
    position_pair station{elapsed, static_cast<std::uint32_t>(larger)};
    // The counts are the pairs' y: the offset becomes the larger position minus the host's.
    position_pair host{second, static_cast<std::uint32_t>(first)};
    clock_mapper_.add_correspondence(&station, &host);
    if (host_link* link = link_.load())
        link->report_status(larger, elapsed);
}

void CKelvaneDlg::set_line_scale(float scale)
{
    std::lock_guard guard(mode_lock_);
    if (started_ && collector_)
        collector_->set_line_scale(scale);
}

// ---------------------------------------------------------------------------------------------
// Reports (worker threads)

void CKelvaneDlg::report_failed(std::uint32_t id)
{
    // Loaded once into a local, so the test and the call use the same pointer. Worker threads may
    // use it because stop_system joins them before it deletes the link.
    if (host_link* link = link_.load())
        link->report_failed(id);
}

void CKelvaneDlg::report_served(std::uint32_t id, std::int32_t position)
{
    if (host_link* link = link_.load())
        link->report_served(id, position);
    if (img_convertor* c = convertor())
        c->queue(id);
}

void CKelvaneDlg::report_covered(std::uint32_t id, std::uint32_t covering_id)
{
    if (host_link* link = link_.load())
        link->report_covered(id, covering_id);
}

// ---------------------------------------------------------------------------------------------
// Panel

void CKelvaneDlg::set_status(std::uint16_t code)
{
    // Stored first, painted later: the lambda reads status_ when it runs, so after two quick
    // changes both paintings can show the newer code.
    status_ = code;
    run_on_gui([this] { paint_status(); });
}

void CKelvaneDlg::paint_status()
{
    const std::uint16_t code = status_;
    if (const auto enable = panel_rules::setup_button_enabled(code); enable && setup_button_)
        setup_button_->setEnabled(*enable);
    if (!status_panel_)
        return;
    const host_link* link = link_.load();
    // Asked anew on each painting. on_timer paints on every call while started, so a lost
    // connection shows without a status change.
    const bool connected = link && link->is_connected();
    status_panel_->set_state(dialog_texts::string(panel_rules::status_text_id(code)),
                             connected ? panel_rules::panel_connected
                                       : panel_rules::panel_disconnected);
}

QString CKelvaneDlg::status_text() const
{
    return status_panel_ ? status_panel_->text() : QString();
}

std::uint32_t CKelvaneDlg::status_color() const
{
    return status_panel_ ? status_panel_->color() : 0;
}

void CKelvaneDlg::on_timer(std::uint64_t)
{
    if (is_gige_ && temperature_ticks > temperature_period && collector_) {
        double left = 0.0;
        double right = 0.0;
        collector_->read_temperatures(&left, &right);
        temperature_ticks = 0;
        char text[160];
        std::snprintf(text, sizeof text,
                      "Camera Temperature Update. Left Cam: %f C, Right Cam: %fC.", left, right);
        system_logger().log_debug(text);
    }
    if (log_ticks > log_period) {
        system_logger().flush(20);
        log_ticks = 0;
    }
    if (started_) {
        // First, so that the operator's latest choices are in the fields before update_controls
        // writes the fields back to the buttons.
        update_data();
        if (setup_mode_ && display_)
            display_->show(0);
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t frames = 0;
        collector_->grab_counts(&left, &right, &frames, acquisition_active_ ? 1 : 0, strings());
        frame_count_ = static_cast<std::int32_t>(frames);
        repaint();
        collector_->log_sample();
        if (status_ == 4)
            frame_count_ = 0;
        // Test mode stands in for the host and asks for an image at the current count of each
        // side. With left 500 and right 0 it makes one request: side 1, position 500. The cast
        // makes a count above the signed range negative, which also asks for nothing.
        if (test_mode_) {
            if (static_cast<std::int32_t>(left) > 0)
                request_test_image(1, test_request_id_++, static_cast<std::int32_t>(left),
                                   test_request_length);
            if (static_cast<std::int32_t>(right) > 0)
                request_test_image(0, test_request_id_++, static_cast<std::int32_t>(right),
                                   test_request_length);
        }
        if (img_convertor* c = convertor())
            pending_conversions_ = static_cast<std::int32_t>(c->pending_count());
        update_controls();
        paint_status();
        ++display_ticks_;
    }
    // Counted outside the started_ block and after the tests above, so both periods run whether or
    // not the system does.
    ++log_ticks;
    ++temperature_ticks;
}

void CKelvaneDlg::on_message(std::uint32_t id, std::uint64_t wparam, std::int64_t lparam)
{
    if (id == show_image_message) {
        // The newest request, which may have replaced the one that posted this message.
        const std::uint32_t image_id = display_requests_.take();
        if (started_ && display_)
            display_->show(image_id);
    } else if (id == disk_state_message) {
        on_disk_state(wparam, lparam);
    }
}

std::int64_t CKelvaneDlg::on_disk_state(std::uint64_t free_percent, std::int64_t data_mb)
{
    free_space_bar_->set_bar_color(panel_rules::free_space_color(free_percent));
    // Clamped while still 64 bits wide: 250 becomes 100, and a huge value cannot turn negative in
    // the conversion to int. The colour above is chosen from the unclamped value.
    free_space_bar_->set_pos(static_cast<int>(std::min<std::uint64_t>(free_percent, 100)));
    const panel_rules::data_size_view view = panel_rules::data_size(data_mb);
    data_size_bar_->set_bar_color(view.color);
    data_size_bar_->set_window_text(view.text);
    data_size_bar_->set_pos(view.position);
    return 0;
}

void CKelvaneDlg::grey_bars()
{
    // Called from the host's start of an acquisition, hence the detour. The colour alone changes;
    // position and text keep the last reading.
    run_on_gui([this] {
        free_space_bar_->set_bar_color(panel_rules::dark_grey);
        data_size_bar_->set_bar_color(panel_rules::dark_grey);
        free_space_bar_->update();
        data_size_bar_->update();
    });
}

void CKelvaneDlg::set_ppi_buttons_enabled(bool enabled)
{
    run_on_gui([this, enabled] {
        enable_control(ppi_32_id, enabled);
        enable_control(ppi_96_id, enabled);
    });
}

void CKelvaneDlg::set_test_box_enabled(bool enabled)
{
    run_on_gui([this, enabled] { enable_control(test_mode_id, enabled); });
}

void CKelvaneDlg::check_data_volume()
{
    const std::filesystem::path folder = file_system().img_dir();
    const files::volume_list volumes = files::mounted_volumes();
    const std::filesystem::path root = files::volume_root_of(volumes, folder);
    // Stays empty when no mounted volume matches the folder's root, and an empty label brings the
    // warning below just as a wrong one does.
    std::string label;
    for (const files::volume& v : volumes) {
        if (v.root == root) {
            label = v.label;
            break;
        }
    }
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    if (!statvfs_volume().space(root, total, free))
        total = free = 0;
    const std::int32_t percent = CDiskWatcher::free_percent_of(total, free);
    // One text serves both warnings, and it carries the percent: the wrong-label box fills it
    // in too, so no placeholder reaches the operator.
    const QString warning =
        format_text(dialog_texts::string(133).left(100), {text_arg{std::int64_t{percent}}});
    // Upper and lower case count as equal. The two tests are independent, so a wrong label on a
    // nearly full volume shows two boxes in turn. At 49 percent free the second one warns, at 50
    // it does not.
    if (QString::fromStdString(label).compare(QStringLiteral("QSTOR"), Qt::CaseInsensitive) != 0)
        show_box(warning, MB_OK | MB_ICONWARNING);
    if (percent < 50)
        show_box(warning, MB_OK | MB_ICONWARNING);
}

void CKelvaneDlg::show_box(const QString& text, unsigned style)
{
    message_box::show(this, text, dialog_texts::string(105), style);
}

// ---------------------------------------------------------------------------------------------
// Set-up mode, test mode, offset and PPI

void CKelvaneDlg::setup_button_clicked()
{
    update_data();
    std::lock_guard guard(mode_lock_);
    if (!started_)
        return;
    if (setup_mode_)
        stop_setup();
    else
        start_setup();
}

// Needs mode_lock_ held and the user-interface thread, as it touches the controls directly. The
// side stays fixed until stop_setup.
void CKelvaneDlg::start_setup()
{
    enable_control(left_side_id, false);
    enable_control(right_side_id, false);
    setup_button_->setText(dialog_texts::string(110));
    collector_->set_mode(0);
    // The panel counts left as 0, the controller as 1; on_timer uses the same numbering for its
    // test requests.
    collector_->set_side(side_choice_ == 0 ? 1 : 0);
    // After set_side, so that the grabber asked for is the one of the chosen side.
    replace_producer(new setup_image_producer(collector_->current_grabber()));
    collector_->start();
    setup_mode_ = true;
    set_status(3);
}

// May be called from the host thread through start_acquisition, so the controls change through
// run_on_gui. The producer is left in place until another one replaces it.
void CKelvaneDlg::stop_setup()
{
    std::lock_guard guard(mode_lock_);
    if (!setup_mode_)
        return;
    collector_->stop();
    setup_mode_ = false;
    set_status(4);
    run_on_gui([this] {
        setup_button_->setText(dialog_texts::string(109));
        enable_control(left_side_id, true);
        enable_control(right_side_id, true);
    });
}

// Takes ownership of fresh. The display is switched over before the old producer is deleted, so it
// is not left with a dangling pointer in between; without a display the new producer is kept for
// stop_system to delete.
void CKelvaneDlg::replace_producer(image_producer* fresh)
{
    image_producer* old = producer_;
    producer_ = fresh;
    if (display_)
        display_->set_producer(producer_);
    delete old;
}

void CKelvaneDlg::test_mode_clicked()
{
    std::lock_guard guard(mode_lock_);
    if (!started_)
        return;
    const bool checked = is_checked(test_mode_id);
    if (acquisition_active_) {
        // The box is disabled while the host acquires; a click that slipped through changes
        // nothing of the host's session.
        set_checked(test_mode_id, test_mode_);
        return;
    }
    test_mode_ = checked;
    if (checked)
        start_test_mode();
    else
        end_test_mode();
}

void CKelvaneDlg::start_test_mode()
{
    if (setup_mode_)
        stop_setup();
    const int number = std::rand();
    // Ids start again at 0, so the registry is cleared below: ids marked by an earlier session
    // would otherwise be taken for frames of this one.
    test_request_id_ = 0;
    const QString name = dialog_texts::format(113, {text_arg{std::int64_t{number}}});
    file_system().open_session(name.toStdU16String());
    if (img_convertor* c = convertor())
        c->pause();
    if (stored_frame_registry* stored = process_global<stored_frame_registry>::get())
        stored->clear();
    replace_producer(new storage_image_producer);
    // Comes after the session, the registry and the producer are ready for the first frame.
    collector_->run();
    set_status(0);
}

void CKelvaneDlg::end_test_mode()
{
    collector_->halt();
    set_status(4);
    if (img_convertor* c = convertor())
        c->resume();
}

void CKelvaneDlg::leave_test_mode_for_host()
{
    // Cleared first, so the timer makes no further test requests; the box follows later, as this
    // runs on the host thread.
    test_mode_ = false;
    end_test_mode();
    run_on_gui([this] { set_checked(test_mode_id, false); });
}

void CKelvaneDlg::offset_clicked(std::int32_t delta)
{
    adjust_image offset;
    // A click adds 48 or -48 to the offset in force. The result is read back, and is saved with
    // the settings when stop_system runs.
    offset.adjust_offset(delta);
    offset_shown_ = offset.get_offset();
    if (settings_)
        settings_->set_offset(offset_shown_);
    update_controls();
}

void CKelvaneDlg::ppi_clicked(std::int32_t choice)
{
    // Choosing the present resolution again sends nothing to the controller. Choice 0 is 96 and
    // choice 1 is 32; the null tests cover clicks after the stop.
    if (ppi_choice_ != choice) {
        ppi_choice_ = choice;
        const std::uint32_t ppi = choice == 0 ? 96 : 32;
        if (settings_)
            settings_->set_ppi(ppi);
        if (collector_)
            collector_->set_ppi(ppi);
    }
    update_controls();
}
