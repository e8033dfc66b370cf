// The imaging library's process-wide state: the object table behind every id, the per-thread
// error, the call log and the simulation knobs. Built on first use, so it works during static
// initialisation. Every operation takes the table lock for its own work only; hooks, surfaces
// and frame listeners are called without it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/imaging/display_surface.h"
#include "platform/imaging/frame_gate.h"
#include "platform/imaging/grab_engine.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"

namespace imaging {

class avi_writer;
class sim_vehicle;

class library
{
  public:
    static library& instance();
    ~library();
    library(const library&) = delete;
    library& operator=(const library&) = delete;

    // Results of the last operation on the calling thread.
    static void set_error(mil_int code, const char* op);
    static mil_int last_error();

    mil_id app_alloc(std::wstring_view descriptor, mil_int init_flag);
    void app_free(mil_id application);
    void app_control(mil_id application, mil_int control, mil_int value);

    mil_id system_alloc(mil_id context, std::wstring_view descriptor, mil_int device,
                        mil_int init_flag);
    void system_free(mil_id system);
    mil_int system_inquire(mil_id system, mil_int inquiry);

    mil_id buf_alloc_2d(mil_id system, mil_int width, mil_int height, mil_int type,
                        mil_int attribute);
    mil_id buf_child_2d(mil_id parent, mil_int x, mil_int y, mil_int width, mil_int height);
    void buf_free(mil_id buffer);
    void buf_copy(mil_id source, mil_id destination);
    void buf_clear(mil_id buffer, double value);
    mil_int buf_inquire(mil_id buffer, mil_int inquiry);
    void buf_control(mil_id buffer, mil_int control, double value);
    void buf_put_line(mil_id buffer, mil_int x1, mil_int y1, mil_int x2, mil_int y2,
                      const std::uint8_t* pixels);
    void graphic_text(mil_id buffer, double x, double y, std::wstring_view text);

    mil_id dig_alloc(mil_id system, mil_int device, std::wstring_view camera_name,
                     std::string_view camera_file, mil_int init_flag);
    void dig_free(mil_id digitizer);
    void dig_control(mil_id digitizer, mil_int control, mil_int value);
    mil_int dig_inquire(mil_id digitizer, mil_int inquiry);
    double dig_inquire_double(mil_id digitizer, mil_int inquiry);
    bool dig_inquire_feature(mil_id digitizer, std::wstring_view name, double* out);
    void dig_start(mil_id digitizer, const mil_id* buffers, mil_int count, hook_function hook,
                   void* user);
    void dig_stop(mil_id digitizer);
    void hook_get_info(mil_id event_id, mil_int info, mil_int* out);

    void export_open(const std::string& path, mil_int format);
    void export_write(const std::string& path, const mil_id* buffers, mil_int count);
    void export_close(const std::string& path, double frame_rate);

    mil_id disp_alloc(mil_id system);
    void disp_free(mil_id display);
    void disp_select(mil_id display, mil_id buffer, display_surface* surface);
    void disp_view(mil_id display, bool zoom, double x, double y);

    // For the grab threads.
    bool pumped() const { return pumped_.load(); }
    double frame_rate() const { return frame_rate_.load(); }
    void frame_filled(mil_id digitizer, mil_id buffer, std::uint64_t frame);
    mil_id begin_event(mil_id buffer, mil_int index);
    void end_event(mil_id event);

    // Simulation and test controls.
    void reset();
    void set_pacing(bool pumped);
    // Grants frames to every digitizer that is processing.
    void grant_grabbing(std::uint32_t frames);
    void start_vehicle(double km_per_hour, double lines_per_inch);
    void stop_vehicle();
    void pump(mil_id digitizer, std::uint32_t frames);
    bool wait_pumped(mil_id digitizer, std::chrono::milliseconds timeout);
    void set_frame_listener(sim::frame_listener listener);
    void set_pitch_padding(std::uint32_t bytes);
    void fail_buffer_allocations(std::uint32_t count);
    void unmapped_buffer_allocations(std::uint32_t count);
    void set_temperature(double celsius) { temperature_.store(celsius); }
    void set_frame_rate(double rate);
    void set_compression_available(bool available) { compression_.store(available); }
    std::uint64_t frames_grabbed(mil_id digitizer);
    void log(std::string op, std::vector<std::int64_t> args, std::wstring text = {});
    std::vector<sim::call_record> call_log();
    void clear_call_log();
    std::size_t live_objects();

  private:
    struct application_object
    {
    };
    struct system_object
    {
        bool gige;
    };
    struct buffer_object
    {
        mil_id system;
        mil_id parent;
        std::uint32_t width;
        std::uint32_t height;
        std::int64_t pitch;
        mil_int type;
        mil_int attribute;
        std::shared_ptr<std::vector<std::uint8_t>> storage;
        // Library writes into the storage (shared with children), so the grab thread knows
        // when it must redraw a frame in full.
        std::shared_ptr<std::atomic<std::uint64_t>> writes;
        std::size_t offset;
        bool mapped;
        int quality;
        std::uint8_t* pixels() const { return storage->data() + offset; }
        void touched() const { writes->fetch_add(1); }
    };
    struct digitizer_object
    {
        mil_id system;
        mil_int device;
        std::wstring camera_name;
        std::string camera_file;
        std::map<mil_int, mil_int> controls;
        std::shared_ptr<frame_gate> gate;
        std::shared_ptr<std::atomic<std::uint64_t>> frames;
        std::unique_ptr<grab_engine> engine;
        // The latest grab, whose frames per second the frame-rate inquiry reports: when it
        // started, the frame count then, and when it stopped (still grabbing while unset).
        bool grabbed = false;
        std::chrono::steady_clock::time_point grab_start{};
        std::uint64_t frames_at_start = 0;
        std::optional<std::chrono::steady_clock::time_point> grab_stop;
    };
    struct display_object
    {
        mil_id system;
        mil_id buffer;
        display_surface* surface;
        surface_view view;
    };
    struct event_object
    {
        mil_id buffer;
        mil_int index;
    };
    using object = std::variant<application_object, system_object, buffer_object, digitizer_object,
                                display_object, event_object>;
    struct pending_refresh
    {
        display_surface* surface;
        surface_image image;
        surface_view view;
    };
    using refresh_list = std::vector<pending_refresh>;

    library();
    template <typename T> T* find(mil_id id);
    mil_id insert(object o);
    bool is_system(mil_id id);
    void collect_refresh(mil_id written, refresh_list& out);
    void refresh_display(const display_object& d, refresh_list& out);
    static void run_refresh(const refresh_list& list);
    void free_buffer_locked(mil_id buffer);
    static double delivered_rate(const digitizer_object& d);
    void start_engine(mil_id digitizer, const mil_id* buffers, mil_int count, hook_function hook,
                      void* user);
    std::unique_ptr<grab_engine> take_engine(mil_id digitizer, bool& refused);
    void free_dependents(mil_id owner, std::vector<std::unique_ptr<grab_engine>>& engines);
    struct open_file
    {
        std::mutex lock;
        std::unique_ptr<avi_writer> writer; // guarded by lock
        mil_int format;
    };
    std::shared_ptr<open_file> find_file(const std::string& path);
    // Has the vehicle travel at the environment's speed while any digitizer grabs and stand
    // while none does. Called without lock_ after every grab start and stop.
    void follow_grabbing();

    std::mutex lock_;
    std::map<mil_id, object> objects_;                        // guarded by lock_
    mil_id next_id_ = 0x100;                                  // guarded by lock_
    std::size_t displays_ = 0;                                // guarded by lock_
    std::map<std::string, std::shared_ptr<open_file>> files_; // guarded by lock_
    std::uint32_t pitch_padding_ = 0;                         // guarded by lock_
    std::uint32_t failing_allocations_ = 0;                   // guarded by lock_
    std::uint32_t unmapped_allocations_ = 0;                  // guarded by lock_
    sim::frame_listener listener_;                            // guarded by lock_
    std::atomic<bool> error_print_{true};
    std::atomic<bool> pumped_{false};
    std::atomic<double> frame_rate_{20.0};
    // Set by set_frame_rate: what the frame-rate inquiry reports instead of the measured rate.
    std::atomic<bool> frame_rate_set_{false};
    std::atomic<double> temperature_{38.5};
    std::atomic<bool> compression_{true};
    // Serialises follow_grabbing, so the last start or stop decides whether the vehicle moves.
    std::mutex follow_lock_;
    bool following_ = false; // guarded by follow_lock_: the environment's vehicle travels
    std::mutex log_lock_;
    std::vector<sim::call_record> log_; // guarded by log_lock_
    // Last: it calls into the library from its thread until it is stopped.
    std::unique_ptr<sim_vehicle> vehicle_;
};

} // namespace imaging
