// The station's main window and the owner of a running system: system start and stop, the
// panel with its 100 ms timer, and the host's commands (acq_target, on the host thread) and the
// outcomes of image requests (report_target, on the merger-poll and request-serve threads).
//
// Threads: the user-interface thread builds, starts, stops and destroys it and runs the panel.
// The host thread carries out the host's commands: what they do to the controller, the server
// and the converter happens on the host thread, in order; what they change on screen is queued
// to the user-interface thread and never waited for. The report operations may come from both
// worker threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <QIcon>
#include <QString>

#include "station/acquisition/mil/mil_factory_token.h"
#include "station/acquisition/requests/report_target.h"
#include "station/host/clocksync/position_mapper_v1.h"
#include "station/host/protocol/acq_target.h"
#include "station/ui/diskwatch/CDiskWatcher.h"
#include "station/ui/look/CommonDlg.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/maindlg/acquisition_workers.h"
#include "station/ui/maindlg/latest_display_request.h"
#include "station/ui/settings/offset_ppi_store.h"

class QLabel;
class QCheckBox;
class QRadioButton;
class color_button;
class text_progress_bar;
class status_panel;
class dc_controller;
class display_controller;
class display_settings;
class host_link;
class image_producer;
class disk_watcher_owner;
class frame_tracker;
class window_data_log_dialogs;
struct image_request;

class CKelvaneDlg : public CommonDlg, public acq_target, public report_target
{
  public:
    static constexpr int template_id = 102;
    static constexpr std::uint32_t show_image_message = 0x8001;
    static constexpr std::uint32_t disk_state_message = CDiskWatcher::report_message;
    // Display requests closer than this many ticks are dropped while AVI recording is on.
    static constexpr std::uint32_t display_throttle_ticks = 6;

    // Control ids of the panel.
    enum control_id : int
    {
        free_space_bar_id = 1000,
        setup_button_id = 1001,
        left_side_id = 1002,
        right_side_id = 1003,
        status_panel_id = 1004,
        data_size_bar_id = 1005,
        frame_count_id = 1014,
        test_mode_id = 1021,
        pending_conversions_id = 1022,
        monitor_button_id = 1072,
        offset_shown_id = 1085,
        offset_down_id = 1086,
        offset_up_id = 1087,
        ppi_96_id = 1090,
        ppi_32_id = 1091,
        close_button_id = 1107,
    };
    // System-menu commands.
    static constexpr int about_command = 0x10;
    static constexpr int options_command = 0x20;

    // Loads the offset/PPI record and runs the interface and language selector. When the
    // selector is cancelled, or cannot be shown, exit_requested() says so and the caller ends
    // the program with exit code 1; nothing else has been done then.
    explicit CKelvaneDlg(QWidget* parent = nullptr);
    ~CKelvaneDlg() override;

    bool exit_requested() const { return exit_requested_; }
    void set_remap(bool on) { remap_ = on; }
    void set_fastquit(bool on) { fastquit_ = on; }
    bool fastquit() const { return fastquit_; }

    // User-interface thread. start_system returns started.
    bool start_system();
    void stop_system();
    bool setup_cameras();
    static bool video_enabled();

    // acq_target: the host thread.
    void start_acquisition(const char16_t* name, bool run_direct) override;
    void stop_acquisition() override;
    void host_reset() override;
    void set_simulation(bool on) override;
    void request_image(image_request* request, std::uint32_t position, bool flag) override;
    void request_display(std::uint32_t image_id) override;
    bool map_position(msg_position_sync* body) override;
    void report_status(std::int32_t count, std::uint32_t clock) override;
    void set_line_scale(float scale) override;

    // The timer's test requests; user-interface thread.
    void request_test_image(std::uint8_t side, std::uint32_t id, std::int32_t position,
                            std::uint16_t length);

    // report_target: the worker threads.
    void report_failed(std::uint32_t id) override;
    void report_served(std::uint32_t id, std::int32_t position) override;
    void report_covered(std::uint32_t id, std::uint32_t covering_id) override;

    // Panel, user-interface thread (set_status from any thread: the panel is repainted on the
    // user-interface thread).
    void set_status(std::uint16_t code);
    void paint_status();
    void start_setup();
    void stop_setup();
    void check_data_volume();
    std::int64_t on_disk_state(std::uint64_t free_percent, std::int64_t data_mb);

    // Read access for the shell and tests.
    bool started() const { return started_.load(); }
    // stop_system has run.
    bool stopped() const { return stopped_; }
    bool acquisition_active() const { return acquisition_active_.load(); }
    std::uint16_t status() const { return status_.load(); }
    bool setup_mode() const { return setup_mode_.load(); }
    bool test_mode() const { return test_mode_.load(); }
    bool is_gige() const { return is_gige_; }
    std::uint32_t language_code() const { return language_code_; }
    const QString& version_suffix() const { return version_suffix_; }
    std::uint32_t display_ticks() const { return display_ticks_.load(); }
    std::uint32_t test_request_id() const { return test_request_id_.load(); }
    std::int32_t frame_count() const { return frame_count_; }
    std::int32_t offset_shown() const { return offset_shown_; }
    std::int32_t ppi_choice() const { return ppi_choice_; }
    std::uint64_t timer_id() const { return timer_id_; }
    dc_controller* collector() const { return collector_; }
    host_link* link() const { return link_.load(); }
    const acquisition_workers& workers() const { return workers_; }
    const display_settings* settings() const { return settings_; }
    // The status panel's text and colour as last painted.
    QString status_text() const;
    std::uint32_t status_color() const;

  protected:
    void build_controls() override;
    bool on_init_dialog() override;
    void on_ok() override;
    void on_cancel() override;
    void position_window() override;
    void on_timer(std::uint64_t id) override;
    void on_message(std::uint32_t id, std::uint64_t wparam, std::int64_t lparam) override;

  private:
    void run_selector();
    void read_version();
    void on_system_command(int command);
    void setup_button_clicked();
    void test_mode_clicked();
    void start_test_mode();
    void end_test_mode();
    void offset_clicked(std::int32_t delta);
    void ppi_clicked(std::int32_t choice);
    void update_data();
    void update_controls();
    // Ends test mode from a host start: the controller on the calling thread, the check box on
    // the user-interface thread.
    void leave_test_mode_for_host();
    // Replaces the display's producer on the user-interface thread.
    void replace_producer(image_producer* fresh);
    void start_disk_watcher();
    void stop_disk_watcher();
    // Greys both bars (a host acquisition runs: no disk figures).
    void grey_bars();
    void set_ppi_buttons_enabled(bool enabled);
    void set_test_box_enabled(bool enabled);
    void show_box(const QString& text, unsigned style);
    // The language texts the core's warnings are read from.
    const class string_source* strings() const;

    std::atomic<std::uint32_t> test_request_id_{0};
    position_mapper_v1 clock_mapper_;
    std::atomic<bool> test_mode_{false};
    std::uint64_t timer_id_ = 100;
    mil_factory_token factory_token_;
    std::atomic<bool> setup_mode_{false};
    image_producer* producer_ = nullptr;    // owned; user-interface thread
    display_controller* display_ = nullptr; // owned; user-interface thread
    dc_controller* collector_ = nullptr;    // owned
    color_button* setup_button_ = nullptr;  // control 1001, child of the dialog
    status_panel* status_panel_ = nullptr;  // control 1004, child of the dialog
    // Owned. Atomic: the host thread it starts reads it (status) as soon as it is made.
    std::atomic<host_link*> link_ = nullptr;
    // The disk watcher runs while no host acquisition does; started and stopped from the
    // host and the user-interface threads, so its owner is guarded.
    std::unique_ptr<disk_watcher_owner> disk_watcher_;
    text_progress_bar* free_space_bar_ = nullptr; // control 1000, child of the dialog
    text_progress_bar* data_size_bar_ = nullptr;  // control 1005, child of the dialog
    display_settings* settings_ = nullptr;        // owned, deleted at system stop
    offset_ppi_store settings_store_;
    bool is_gige_ = false;
    QString version_suffix_;
    std::uint32_t language_code_ = 2;
    dialog_texts::catalogue_handle language_module_;
    std::uint32_t close_text_colour_ = 0;
    std::uint32_t close_back_colour_ = 0;
    QIcon icon_;
    std::atomic<std::uint16_t> status_{4};
    std::atomic<bool> started_{false};
    // Set while a host acquisition runs; the worker threads loop while it is.
    std::atomic<bool> acquisition_active_{false};
    std::atomic<std::uint32_t> display_ticks_{0};
    // The host thread's display requests; only the newest one waiting is drawn.
    latest_display_request display_requests_{handle(), show_image_message};
    bool remap_ = false;
    bool fastquit_ = false;
    std::int32_t side_choice_ = 0;
    std::int32_t frame_count_ = 0;
    std::int32_t pending_conversions_ = 0;
    std::int32_t offset_shown_ = 0;
    std::int32_t ppi_choice_ = 0;
    bool exit_requested_ = false;
    bool stopped_ = false;
    std::unique_ptr<window_data_log_dialogs> data_log_dialogs_;
    // The window manager's frame, which position_window places by; made by its first call.
    std::unique_ptr<frame_tracker> frame_;

    // Mode changes come from the host thread (host start and stop) and from the
    // user-interface thread (set-up and test mode, system stop): one at a time.
    std::recursive_mutex mode_lock_;
    // Last, so that the worker threads are joined before the members they use go.
    acquisition_workers workers_;
    std::unique_ptr<acquisition_work> work_;
};
