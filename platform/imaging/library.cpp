/*
 * Keeps the state behind the imaging calls: applications, systems, buffers, digitizers, displays
 * and hook events share one table, objects_, keyed by id and guarded by lock_. An operation finds
 * its object under that lock, changes it and leaves a result code for the calling thread. Work
 * that may wait or call outside code, such as ending a grab engine, calling the frame listener or
 * refreshing a surface, is gathered under the lock and done after its release. Where follow_lock_
 * and lock_ are both needed, follow_lock_ is taken first. The call log has a lock of its own.
 */
#include "platform/imaging/library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/imaging/avi_writer.h"
#include "platform/imaging/sim_camera.h"
#include "platform/imaging/sim_vehicle.h"
#include "platform/imaging/text_painter.h"

namespace imaging {

namespace {

// One code per thread, so concurrent callers do not overwrite each other's result.
thread_local mil_int last_error_code = error_none;

// The log keeps the set-up calls tests look at; a long grab must not grow it without end.
constexpr std::size_t call_log_limit = 1 << 16;
// 32768 pixels per side; together with the check for positive sizes it bounds the pitch times
// height product in buf_alloc_2d.
constexpr mil_int largest_side = 1 << 15;
constexpr int default_quality = 75;

// Makes one wide character from each char without decoding multi-byte text. The result is used for
// log text only, not to open files.
std::wstring widen(std::string_view s)
{
    return std::wstring(s.begin(), s.end());
}

// Rounds first and clamps while the value is still a long, so the narrowing cast cannot wrap:
// 127.5 gives 128, -3 gives 0 and 300 gives 255.
std::uint8_t to_pixel(double value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
library& library::instance()
{
    static library the_library;
    return the_library;
}

library::library() : vehicle_(std::make_unique<sim_vehicle>(*this)) {}

// Grab engines refer back to this object, so reset ends them before the members are destroyed.
library::~library()
{
    reset();
}

// Gives the frames to each digitizer that has an engine at this moment. Idle digitizers are passed
// over, so they do not pile up grants that a later grab would use at once.
void library::grant_grabbing(std::uint32_t frames)
{
    std::lock_guard guard(lock_);
    for (auto& [id, o] : objects_) {
        if (auto* d = std::get_if<digitizer_object>(&o); d != nullptr && d->engine) {
            d->gate->grant(frames);
        }
    }
}

// Pumped pacing is switched on before the vehicle starts, so that the frames follow grants rather
// than a free run once it moves.
void library::start_vehicle(double km_per_hour, double lines_per_inch)
{
    set_pacing(true);
    vehicle_->start(km_per_hour, lines_per_inch);
}

void library::stop_vehicle()
{
    vehicle_->stop();
}

// Success also has to be recorded, otherwise the code of an earlier failure would stay behind. The
// printing switch is process-wide although the code is per thread, and success is not printed.
void library::set_error(mil_int code, const char* op)
{
    last_error_code = code;
    if (code != error_none && instance().error_print_.load()) {
        std::fprintf(stderr, "imaging: %s failed with error %lld\n", op,
                     static_cast<long long>(code));
    }
}

mil_int library::last_error()
{
    return last_error_code;
}

// Returns null both for an unknown id and for an id of another type, so passing a display id where
// a buffer is expected fails like a missing id. The caller must hold lock_ and must not keep the
// pointer after releasing it, since another thread may erase the object.
template <typename T> T* library::find(mil_id id)
{
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : std::get_if<T>(&it->second);
}

// The caller holds lock_. Ids come from one counter shared by the object types and are not reused,
// not even after reset, so a stale id does not come to mean a newer object.
mil_id library::insert(object o)
{
    const mil_id id = next_id_++;
    objects_.emplace(id, std::move(o));
    return id;
}

// The host system has no entry in objects_, so it is accepted by its constant.
bool library::is_system(mil_id id)
{
    return id == host_system || find<system_object>(id) != nullptr;
}

// Entries beyond the limit of 65536 are dropped and the oldest kept. Operations log before they
// check their arguments, so refused calls appear too. They also log before taking lock_, which
// keeps the two locks from being nested.
void library::log(std::string op, std::vector<std::int64_t> args, std::wstring text)
{
    std::lock_guard guard(log_lock_);
    if (log_.size() < call_log_limit) {
        log_.push_back({std::move(op), std::move(args), std::move(text)});
    }
}

mil_id library::app_alloc(std::wstring_view descriptor, mil_int init_flag)
{
    log("app_alloc", {init_flag}, std::wstring(descriptor));
    std::lock_guard guard(lock_);
    set_error(error_none, "app_alloc");
    return insert(application_object{});
}

void library::app_free(mil_id application)
{
    log("app_free", {static_cast<std::int64_t>(application)});
    std::lock_guard guard(lock_);
    if (find<application_object>(application) == nullptr) {
        set_error(error_invalid_id, "app_free");
        return;
    }
    objects_.erase(application);
    set_error(error_none, "app_free");
}

void library::app_control(mil_id application, mil_int control, mil_int value)
{
    log("app_control", {static_cast<std::int64_t>(application), control, value});
    std::lock_guard guard(lock_);
    // default_value stands for the application in use and is accepted without a lookup.
    if (application != default_value && find<application_object>(application) == nullptr) {
        set_error(error_invalid_id, "app_control");
        return;
    }
    if (control != control_error_print) {
        set_error(error_argument, "app_control");
        return;
    }
    error_print_.store(value != 0);
    set_error(error_none, "app_control");
}

// Needs at least one application, whichever it is; the context argument is only logged. The device
// must be 0 or default_value.
mil_id library::system_alloc(mil_id context, std::wstring_view descriptor, mil_int device,
                             mil_int init_flag)
{
    log("system_alloc", {static_cast<std::int64_t>(context), device, init_flag},
        std::wstring(descriptor));
    std::lock_guard guard(lock_);
    const bool any_application =
        std::any_of(objects_.begin(), objects_.end(), [](const auto& entry) {
            return std::holds_alternative<application_object>(entry.second);
        });
    if (!any_application) {
        set_error(error_state, "system_alloc");
        return 0;
    }
    const bool gige = descriptor == L"M_SYSTEM_GIGE_VISION";
    if ((!gige && descriptor != L"M_SYSTEM_SOLIOS") ||
        (device != 0 && device != static_cast<mil_int>(default_value))) {
        set_error(error_argument, "system_alloc");
        return 0;
    }
    set_error(error_none, "system_alloc");
    return insert(system_object{gige});
}

// Removes what was allocated on the system. The caller holds lock_ and must destroy the returned
// engines only after releasing it, because ending an engine waits for its thread, and a hook on
// that thread may itself be waiting for lock_.
void library::free_dependents(mil_id owner, std::vector<std::unique_ptr<grab_engine>>& engines)
{
    std::vector<mil_id> doomed;
    for (auto& [id, o] : objects_) {
        if (auto* d = std::get_if<digitizer_object>(&o); d != nullptr && d->system == owner) {
            if (d->engine) {
                engines.push_back(std::move(d->engine));
            }
            doomed.push_back(id);
        } else if (auto* p = std::get_if<display_object>(&o); p != nullptr && p->system == owner) {
            doomed.push_back(id);
            // Each display taken away must be counted down, because collect_refresh skips its
            // search when the count is 0.
            --displays_;
        } else if (auto* b = std::get_if<buffer_object>(&o);
                   b != nullptr && b->system == owner && b->parent == 0) {
            // Only top-level buffers are listed. A child carries its parent's system too, but
            // free_buffer_locked removes it along with the parent.
            doomed.push_back(id);
        }
    }
    // Erasing is left to a second pass because it would invalidate the iterator of the loop above.
    for (mil_id id : doomed) {
        if (find<buffer_object>(id) != nullptr) {
            free_buffer_locked(id);
        } else {
            objects_.erase(id);
        }
    }
}

void library::system_free(mil_id system)
{
    log("system_free", {static_cast<std::int64_t>(system)});
    std::vector<std::unique_ptr<grab_engine>> engines;
    {
        std::lock_guard guard(lock_);
        if (find<system_object>(system) == nullptr) {
            set_error(error_invalid_id, "system_free");
            return;
        }
        free_dependents(system, engines);
        objects_.erase(system);
    }
    // The engines end here, outside the lock. If there were any, the vehicle is checked again,
    // since this may have been the last grab.
    if (!engines.empty()) {
        engines.clear();
        follow_grabbing();
    }
    set_error(error_none, "system_free");
}

mil_int library::system_inquire(mil_id system, mil_int inquiry)
{
    log("system_inquire", {static_cast<std::int64_t>(system), inquiry});
    std::lock_guard guard(lock_);
    if (!is_system(system)) {
        set_error(error_invalid_id, "system_inquire");
        return 0;
    }
    if (inquiry != system_inquire_capabilities) {
        set_error(error_argument, "system_inquire");
        return 0;
    }
    set_error(error_none, "system_inquire");
    return compression_.load() ? capability_compression : 0;
}

// Allocates zeroed pixels and a fresh write counter, both held by shared pointers so that children
// and a running grab can keep them in use. Two counters let a test force failures, and only calls
// with valid arguments use them up.
mil_id library::buf_alloc_2d(mil_id system, mil_int width, mil_int height, mil_int type,
                             mil_int attribute)
{
    log("buf_alloc", {static_cast<std::int64_t>(system), width, height, type, attribute});
    std::lock_guard guard(lock_);
    if (!is_system(system)) {
        set_error(error_invalid_id, "buf_alloc");
        return 0;
    }
    if (width <= 0 || height <= 0 || width > largest_side || height > largest_side ||
        type != type_unsigned_8) {
        set_error(error_argument, "buf_alloc");
        return 0;
    }
    // Failure is decided before mapping, so a failed call does not use up an unmapped one. With
    // both counters at 1, the first call returns 0, the second gives an unmapped buffer and the
    // third a normal one.
    if (failing_allocations_ > 0) {
        --failing_allocations_;
        set_error(error_allocation, "buf_alloc");
        return 0;
    }
    const bool mapped = unmapped_allocations_ == 0;
    if (!mapped) {
        --unmapped_allocations_;
    }
    buffer_object b{};
    b.system = system;
    b.width = static_cast<std::uint32_t>(width);
    b.height = static_cast<std::uint32_t>(height);
    // The pitch is the distance in bytes between row starts and may exceed the width. A 640 by 480
    // buffer with 16 bytes of padding has a pitch of 656 and takes 314880 bytes. Code that walks
    // rows must step by the pitch.
    b.pitch = width + pitch_padding_;
    b.type = type;
    b.attribute = attribute;
    b.storage =
        std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(b.pitch * height));
    b.writes = std::make_shared<std::atomic<std::uint64_t>>(0);
    b.mapped = mapped;
    b.quality = default_quality;
    set_error(error_none, "buf_alloc");
    return insert(std::move(b));
}

// Builds a view on part of the parent by copying its record. The copy shares the storage and the
// write counter, while settings such as quality are taken over once and can then differ.
mil_id library::buf_child_2d(mil_id parent, mil_int x, mil_int y, mil_int width, mil_int height)
{
    log("buf_child", {static_cast<std::int64_t>(parent), x, y, width, height});
    std::lock_guard guard(lock_);
    buffer_object* p = find<buffer_object>(parent);
    if (p == nullptr) {
        set_error(error_invalid_id, "buf_child");
        return 0;
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > p->width ||
        y + height > p->height) {
        set_error(error_argument, "buf_child");
        return 0;
    }
    buffer_object child = *p;
    child.parent = parent;
    child.width = static_cast<std::uint32_t>(width);
    child.height = static_cast<std::uint32_t>(height);
    // The parent's offset is added so that children of children work. With a pitch of 100, a child
    // at (5, 2) starts at byte 205, and its own child at (3, 1) starts at 205 + 103 = 308. The
    // pitch stays the parent's.
    child.offset = p->offset + static_cast<std::size_t>(y * p->pitch + x);
    set_error(error_none, "buf_child");
    return insert(std::move(child));
}

// Removes a buffer with all its descendants; the caller holds lock_. Displays showing any of them
// are deselected first, so no refresh looks for a buffer that is gone. The pixels themselves live
// on while a grab still shares the storage.
void library::free_buffer_locked(mil_id buffer)
{
    std::vector<mil_id> children;
    for (auto& [id, o] : objects_) {
        if (auto* b = std::get_if<buffer_object>(&o); b != nullptr && b->parent == buffer) {
            children.push_back(id);
        }
        if (auto* d = std::get_if<display_object>(&o); d != nullptr && d->buffer == buffer) {
            d->buffer = 0;
            d->surface = nullptr;
        }
    }
    // The children are freed after the scan, because each recursive call erases from the table
    // being scanned.
    for (mil_id child : children) {
        free_buffer_locked(child);
    }
    objects_.erase(buffer);
}

void library::buf_free(mil_id buffer)
{
    log("buf_free", {static_cast<std::int64_t>(buffer)});
    std::lock_guard guard(lock_);
    if (find<buffer_object>(buffer) == nullptr) {
        set_error(error_invalid_id, "buf_free");
        return;
    }
    free_buffer_locked(buffer);
    set_error(error_none, "buf_free");
}

// Copies the smaller width and height of the two: from 640 by 480 into 320 by 600, the top left
// 320 by 480 pixels are written and the rest of the destination is kept.
void library::buf_copy(mil_id source, mil_id destination)
{
    log("buf_copy", {static_cast<std::int64_t>(source), static_cast<std::int64_t>(destination)});
    refresh_list refresh;
    {
        std::lock_guard guard(lock_);
        buffer_object* s = find<buffer_object>(source);
        buffer_object* d = find<buffer_object>(destination);
        if (s == nullptr || d == nullptr) {
            set_error(error_invalid_id, "buf_copy");
            return;
        }
        const std::uint32_t w = std::min(s->width, d->width);
        const std::uint32_t h = std::min(s->height, d->height);
        for (std::uint32_t y = 0; y < h; ++y) {
            // Two children of one parent share storage, so a source row may overlap its
            // destination row, which memcpy does not allow. Each side steps by its own pitch.
            std::memmove(d->pixels() + y * d->pitch, s->pixels() + y * s->pitch, w);
        }
        d->touched();
        collect_refresh(destination, refresh);
    }
    // Surfaces are refreshed without lock_, so they do not hold up other threads' operations. The
    // success code is set afterwards, so library calls made by a surface on this thread do not
    // leave their own code behind.
    run_refresh(refresh);
    set_error(error_none, "buf_copy");
}

void library::buf_clear(mil_id buffer, double value)
{
    log("buf_clear", {static_cast<std::int64_t>(buffer), static_cast<std::int64_t>(value)});
    refresh_list refresh;
    {
        std::lock_guard guard(lock_);
        buffer_object* b = find<buffer_object>(buffer);
        if (b == nullptr) {
            set_error(error_invalid_id, "buf_clear");
            return;
        }
        // Clearing row by row keeps to the buffer's width. For a child, the bytes between its rows
        // belong to the parent's picture and must stay as they are.
        for (std::uint32_t y = 0; y < b->height; ++y) {
            std::memset(b->pixels() + y * b->pitch, to_pixel(value), b->width);
        }
        b->touched();
        collect_refresh(buffer, refresh);
    }
    run_refresh(refresh);
    set_error(error_none, "buf_clear");
}

mil_int library::buf_inquire(mil_id buffer, mil_int inquiry)
{
    std::lock_guard guard(lock_);
    buffer_object* b = find<buffer_object>(buffer);
    if (b == nullptr) {
        set_error(error_invalid_id, "buf_inquire");
        return 0;
    }
    if (inquiry == buffer_inquire_host_address) {
        set_error(error_none, "buf_inquire");
        // An unmapped buffer answers 0 with error_none, so a caller must test the address itself
        // and not only the error code.
        return b->mapped ? static_cast<mil_int>(reinterpret_cast<std::uintptr_t>(b->pixels())) : 0;
    }
    if (inquiry == buffer_inquire_pitch) {
        set_error(error_none, "buf_inquire");
        return b->pitch;
    }
    set_error(error_argument, "buf_inquire");
    return 0;
}

void library::buf_control(mil_id buffer, mil_int control, double value)
{
    log("buf_control",
        {static_cast<std::int64_t>(buffer), control, static_cast<std::int64_t>(value)});
    std::lock_guard guard(lock_);
    buffer_object* b = find<buffer_object>(buffer);
    if (b == nullptr) {
        set_error(error_invalid_id, "buf_control");
        return;
    }
    if (control != buffer_control_quality || value < 1.0 || value > 100.0) {
        set_error(error_argument, "buf_control");
        return;
    }
    // The fraction is cut off, so 75.9 becomes 75. The range check above keeps the result between
    // 1 and 100.
    b->quality = static_cast<int>(value);
    set_error(error_none, "buf_control");
}

void library::buf_put_line(mil_id buffer, mil_int x1, mil_int y1, mil_int x2, mil_int y2,
                           const std::uint8_t* pixels)
{
    refresh_list refresh;
    {
        std::lock_guard guard(lock_);
        buffer_object* b = find<buffer_object>(buffer);
        if (b == nullptr) {
            set_error(error_invalid_id, "buf_put_line");
            return;
        }
        // Only horizontal and vertical lines are taken; a single point, with both ends equal,
        // counts as either.
        if (pixels == nullptr || (x1 != x2 && y1 != y2)) {
            set_error(error_argument, "buf_put_line");
            return;
        }
        // dx and dy give the direction, so a line may run backwards. From (5, 2) to (3, 2), dx is
        // -1, dy is 0 and n is 3, and the pixels land at x = 5, 4 and 3.
        const mil_int dx = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0);
        const mil_int dy = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
        const mil_int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1;
        for (mil_int i = 0; i < n; ++i) {
            const mil_int x = x1 + i * dx;
            const mil_int y = y1 + i * dy;
            // A clipped point still uses up its source pixel, so the rest keep their places: on a
            // line from x = -2 to x = 1, pixels[2] lands at x = 0. The caller must supply n
            // pixels, including those for clipped points.
            if (x >= 0 && y >= 0 && x < b->width && y < b->height) {
                b->pixels()[y * b->pitch + x] = pixels[i];
            }
        }
        b->touched();
        collect_refresh(buffer, refresh);
    }
    run_refresh(refresh);
    set_error(error_none, "buf_put_line");
}

void library::graphic_text(mil_id buffer, double x, double y, std::wstring_view text)
{
    log("graphic_text",
        {static_cast<std::int64_t>(buffer), static_cast<std::int64_t>(x),
         static_cast<std::int64_t>(y)},
        std::wstring(text));
    refresh_list refresh;
    {
        std::lock_guard guard(lock_);
        buffer_object* b = find<buffer_object>(buffer);
        if (b == nullptr) {
            set_error(error_invalid_id, "graphic_text");
            return;
        }
        // The position is cut towards zero to whole pixels, so 10.9 draws at 10.
        text_painter::draw(b->pixels(), b->width, b->height, b->pitch, static_cast<int>(x),
                           static_cast<int>(y), text);
        b->touched();
        collect_refresh(buffer, refresh);
    }
    run_refresh(refresh);
    set_error(error_none, "graphic_text");
}

// A non-empty camera name selects by name and the device number is then stored as 0; otherwise the
// device must be 0 to 3. A camera file is required either way.
mil_id library::dig_alloc(mil_id system, mil_int device, std::wstring_view camera_name,
                          std::string_view camera_file, mil_int init_flag)
{
    std::wstring text(camera_name);
    text += (text.empty() ? L"" : L" ") + widen(camera_file);
    log("dig_alloc", {static_cast<std::int64_t>(system), device, init_flag}, text);
    std::lock_guard guard(lock_);
    // A digitizer needs an allocated system. This uses find and not is_system, so host_system is
    // refused, unlike for buffers and displays.
    if (find<system_object>(system) == nullptr) {
        set_error(error_invalid_id, "dig_alloc");
        return 0;
    }
    if (camera_file.empty() || (camera_name.empty() && (device < 0 || device > 3))) {
        set_error(error_argument, "dig_alloc");
        return 0;
    }
    digitizer_object d{};
    d.system = system;
    d.device = camera_name.empty() ? device : 0;
    d.camera_name = camera_name;
    d.camera_file = camera_file;
    d.gate = std::make_shared<frame_gate>();
    d.frames = std::make_shared<std::atomic<std::uint64_t>>(0);
    set_error(error_none, "dig_alloc");
    return insert(std::move(d));
}

// Moves the engine out of the digitizer, leaving it idle. The caller holds lock_, and destroys the
// engine after releasing it. Null with refused false means that nothing was grabbing. Refused
// means the call came from the grab thread itself, which would otherwise wait for its own end.
std::unique_ptr<grab_engine> library::take_engine(mil_id digitizer, bool& refused)
{
    refused = false;
    digitizer_object* d = find<digitizer_object>(digitizer);
    if (d == nullptr || !d->engine) {
        return nullptr;
    }
    if (d->engine->on_grab_thread()) {
        refused = true;
        return nullptr;
    }
    return std::move(d->engine);
}

void library::dig_free(mil_id digitizer)
{
    log("dig_free", {static_cast<std::int64_t>(digitizer)});
    std::unique_ptr<grab_engine> engine;
    {
        std::lock_guard guard(lock_);
        if (find<digitizer_object>(digitizer) == nullptr) {
            set_error(error_invalid_id, "dig_free");
            return;
        }
        bool refused = false;
        engine = take_engine(digitizer, refused);
        if (refused) {
            set_error(error_state, "dig_free");
            return;
        }
    }
    const bool was_grabbing = engine != nullptr;
    // Waits for the grab thread outside lock_. The digitizer stays in the table until then, so a
    // last hook call can still use its id.
    engine.reset();
    {
        std::lock_guard guard(lock_);
        objects_.erase(digitizer);
    }
    if (was_grabbing) {
        follow_grabbing();
    }
    set_error(error_none, "dig_free");
}

void library::dig_control(mil_id digitizer, mil_int control, mil_int value)
{
    log("dig_control", {static_cast<std::int64_t>(digitizer), control, value});
    std::lock_guard guard(lock_);
    digitizer_object* d = find<digitizer_object>(digitizer);
    if (d == nullptr) {
        set_error(error_invalid_id, "dig_control");
        return;
    }
    // Stores any control under its number without checking it; dig_inquire reads it back.
    d->controls[control] = value;
    set_error(error_none, "dig_control");
}

mil_int library::dig_inquire(mil_id digitizer, mil_int inquiry)
{
    std::lock_guard guard(lock_);
    digitizer_object* d = find<digitizer_object>(digitizer);
    if (d == nullptr) {
        set_error(error_invalid_id, "dig_inquire");
        return 0;
    }
    // Tested before the stored controls, so a control set under this number cannot hide the real
    // device number.
    if (inquiry == digitizer_inquire_device_number) {
        set_error(error_none, "dig_inquire");
        return d->device;
    }
    if (auto it = d->controls.find(inquiry); it != d->controls.end()) {
        set_error(error_none, "dig_inquire");
        return it->second;
    }
    set_error(error_argument, "dig_inquire");
    return 0;
}

double library::dig_inquire_double(mil_id digitizer, mil_int inquiry)
{
    std::lock_guard guard(lock_);
    const digitizer_object* d = find<digitizer_object>(digitizer);
    if (d == nullptr) {
        set_error(error_invalid_id, "dig_inquire");
        return 0.0;
    }
    if (inquiry != digitizer_inquire_frame_rate) {
        set_error(error_argument, "dig_inquire");
        return 0.0;
    }
    set_error(error_none, "dig_inquire");
    // A rate set through set_frame_rate takes precedence over the measured one until reset.
    if (frame_rate_set_.load()) {
        return frame_rate_.load();
    }
    return delivered_rate(*d);
}

// The frames per second the camera really delivered in the digitizer's latest grab (up to now
// while it grabs), whatever paced it: the vehicle, a free run or a test's grants. A recording
// given this rate spans the time its frames took. 0 before the first grab.
double library::delivered_rate(const digitizer_object& d)
{
    if (!d.grabbed) {
        return 0.0;
    }
    const auto end = d.grab_stop.value_or(std::chrono::steady_clock::now());
    const double seconds = std::chrono::duration<double>(end - d.grab_start).count();
    // The counter runs on across grabs, so the value at the start is subtracted. With 100 at the
    // start, 160 now and 3 seconds between, the rate is 20.
    const auto frames = static_cast<double>(d.frames->load() - d.frames_at_start);
    return seconds > 0.0 ? frames / seconds : 0.0;
}

bool library::dig_inquire_feature(mil_id digitizer, std::wstring_view name, double* out)
{
    std::lock_guard guard(lock_);
    if (find<digitizer_object>(digitizer) == nullptr) {
        set_error(error_invalid_id, "dig_inquire_feature");
        return false;
    }
    if (name != L"DeviceTemperature" || out == nullptr) {
        set_error(error_argument, "dig_inquire_feature");
        return false;
    }
    *out = temperature_.load();
    set_error(error_none, "dig_inquire_feature");
    return true;
}

// The result code comes from start_engine. The vehicle is checked even after a refused start,
// which changes nothing if the grabbing state is as before.
void library::dig_start(mil_id digitizer, const mil_id* buffers, mil_int count, hook_function hook,
                        void* user)
{
    start_engine(digitizer, buffers, count, hook, user);
    follow_grabbing();
}

void library::start_engine(mil_id digitizer, const mil_id* buffers, mil_int count,
                           hook_function hook, void* user)
{
    std::lock_guard guard(lock_);
    digitizer_object* d = find<digitizer_object>(digitizer);
    if (d == nullptr) {
        set_error(error_invalid_id, "dig_process");
        return;
    }
    // A digitizer runs one grab at a time; a second start is refused and the running one goes on
    // undisturbed.
    if (d->engine) {
        set_error(error_state, "dig_process");
        return;
    }
    if (buffers == nullptr || count <= 0 || hook == nullptr) {
        set_error(error_argument, "dig_process");
        return;
    }
    std::vector<grab_slot> slots;
    bool any = false;
    for (mil_int i = 0; i < count; ++i) {
        // An unknown id becomes an empty slot instead of being left out, so that slot positions
        // match the caller's array. With {7, 0, 9}, buffer 9 keeps index 2. At least one id must
        // name a real buffer.
        grab_slot slot{buffers[i], nullptr, nullptr, nullptr, 0, 0, 0};
        if (buffer_object* b = find<buffer_object>(buffers[i]); b != nullptr) {
            // The slot shares ownership of the storage, so the raw pixel pointer beside it stays
            // valid if the buffer is freed during the grab.
            slot = {buffers[i], b->storage, b->writes, b->pixels(), b->width, b->height, b->pitch};
            any = true;
        }
        slots.push_back(std::move(slot));
    }
    if (!any) {
        set_error(error_argument, "dig_process");
        return;
    }
    // The start time and frame count are noted before the engine exists, so its first frame is
    // already counted. Clearing grab_stop makes delivered_rate measure up to now.
    d->grabbed = true;
    d->grab_start = std::chrono::steady_clock::now();
    d->frames_at_start = d->frames->load();
    d->grab_stop.reset();
    d->engine = std::make_unique<grab_engine>(*this, digitizer, d->gate, d->frames,
                                              std::move(slots), hook, user);
    set_error(error_none, "dig_process");
}

void library::dig_stop(mil_id digitizer)
{
    std::unique_ptr<grab_engine> engine;
    {
        std::lock_guard guard(lock_);
        if (find<digitizer_object>(digitizer) == nullptr) {
            set_error(error_invalid_id, "dig_process");
            return;
        }
        bool refused = false;
        engine = take_engine(digitizer, refused);
        // Stopping an idle digitizer is an error, as is a stop from inside the hook.
        if (refused || !engine) {
            set_error(error_state, "dig_process");
            return;
        }
    }
    // Joined: no frame of this grab is filled from here on.
    engine.reset();
    {
        std::lock_guard guard(lock_);
        // The digitizer is looked up again because it may have been freed while the lock was
        // released. The end time is taken after the join, so the measured span covers the last
        // frame.
        if (digitizer_object* d = find<digitizer_object>(digitizer); d != nullptr) {
            d->grab_stop = std::chrono::steady_clock::now();
        }
    }
    follow_grabbing();
    set_error(error_none, "dig_process");
}

// Keeps the simulated vehicle moving just while some digitizer grabs and the environment gives a
// speed above 0. Call it without lock_ after a grab starts or ends.
void library::follow_grabbing()
{
    const double kmh = sim_vehicle::speed_from_environment();
    // Held until the vehicle has been started or stopped, so that two threads cannot apply their
    // decisions in the wrong order.
    std::lock_guard follow(follow_lock_);
    bool grabbing = false;
    {
        // lock_ covers only the search. It must be free again before start_vehicle, which takes it
        // through set_pacing.
        std::lock_guard guard(lock_);
        for (auto& [id, o] : objects_) {
            if (auto* d = std::get_if<digitizer_object>(&o); d != nullptr && d->engine) {
                grabbing = true;
                break;
            }
        }
    }
    const bool travel = grabbing && kmh > 0.0;
    // Acts only on a change: a second digitizer starting does not restart the vehicle, and it
    // stops when the last one ends.
    if (travel == following_) {
        return;
    }
    following_ = travel;
    if (travel) {
        start_vehicle(kmh, sim_vehicle::environment_lines_per_inch);
    } else {
        stop_vehicle();
    }
}

void library::hook_get_info(mil_id event_id, mil_int info, mil_int* out)
{
    std::lock_guard guard(lock_);
    // The event id can be found only between begin_event and end_event, so a hook must not keep it
    // for later.
    event_object* e = find<event_object>(event_id);
    if (e == nullptr) {
        set_error(error_invalid_id, "hook_get_info");
        return;
    }
    if (out == nullptr || (info != hook_info_buffer_id && info != hook_info_buffer_index)) {
        set_error(error_argument, "hook_get_info");
        return;
    }
    *out = info == hook_info_buffer_id ? static_cast<mil_int>(e->buffer) : e->index;
    set_error(error_none, "hook_get_info");
}

// Events take ids from the same counter as other objects, so the lookup in hook_get_info needs no
// table of its own.
mil_id library::begin_event(mil_id buffer, mil_int index)
{
    std::lock_guard guard(lock_);
    return insert(event_object{buffer, index});
}

void library::end_event(mil_id event)
{
    std::lock_guard guard(lock_);
    objects_.erase(event);
}

// Tells the frame listener first and refreshes the displays second. Both happen without lock_; the
// listener is copied, so replacing it meanwhile does not disturb this call.
void library::frame_filled(mil_id digitizer, mil_id buffer, std::uint64_t frame)
{
    sim::frame_listener listener;
    refresh_list refresh;
    {
        std::lock_guard guard(lock_);
        listener = listener_;
        collect_refresh(buffer, refresh);
    }
    if (listener) {
        listener(digitizer, frame);
    }
    run_refresh(refresh);
}

// Returns a shared pointer so that the file outlives its entry in the table if another thread
// closes it during a write.
std::shared_ptr<library::open_file> library::find_file(const std::string& path)
{
    std::lock_guard guard(lock_);
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : it->second;
}

void library::export_open(const std::string& path, mil_int format)
{
    log("export_open", {format}, widen(path));
    if (format != format_avi_uncompressed && format != format_avi_mjpeg) {
        set_error(error_argument, "export_open");
        return;
    }
    std::lock_guard guard(lock_);
    // Checked before the writer opens anything, so a path already in use is not opened twice.
    // lock_ stays held up to the emplace, so of two simultaneous opens of one path only one
    // succeeds.
    if (files_.count(path) != 0) {
        set_error(error_state, "export_open");
        return;
    }
    auto file = std::make_shared<open_file>();
    file->writer = avi_writer::open(path, format == format_avi_mjpeg);
    file->format = format;
    if (!file->writer) {
        set_error(error_file, "export_open");
        return;
    }
    files_.emplace(path, std::move(file));
    set_error(error_none, "export_open");
}

// Appends one picture per buffer. A bad id or a failed write does not end the loop; the remaining
// buffers are still written, and the last error met is reported at the end.
void library::export_write(const std::string& path, const mil_id* buffers, mil_int count)
{
    std::vector<std::int64_t> args{count};
    for (mil_int i = 0; buffers != nullptr && i < count; ++i) {
        args.push_back(static_cast<std::int64_t>(buffers[i]));
    }
    log("export_write", std::move(args), widen(path));
    std::shared_ptr<open_file> file = find_file(path);
    if (!file) {
        set_error(error_state, "export_write");
        return;
    }
    if (buffers == nullptr || count <= 0) {
        set_error(error_argument, "export_write");
        return;
    }
    mil_int error = error_none;
    for (mil_int i = 0; i < count; ++i) {
        std::vector<std::uint8_t> packed;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        int quality = default_quality;
        {
            std::lock_guard guard(lock_);
            buffer_object* b = find<buffer_object>(buffers[i]);
            if (b == nullptr) {
                error = error_invalid_id;
                continue;
            }
            width = b->width;
            height = b->height;
            quality = b->quality;
            // Rows are packed without their padding into a private copy. Encoding and writing then
            // need only the file's lock, and grabs and other operations can use lock_ meanwhile.
            packed.resize(std::size_t{width} * height);
            for (std::uint32_t y = 0; y < height; ++y) {
                std::memcpy(packed.data() + std::size_t{y} * width, b->pixels() + y * b->pitch,
                            width);
            }
        }
        std::lock_guard guard(file->lock);
        if (!file->writer->write(packed.data(), width, height, quality)) {
            error = error_file;
        }
    }
    set_error(error, "export_write");
}

void library::export_close(const std::string& path, double frame_rate)
{
    // The log holds integers, so the rate is recorded in thousandths: 12.5 is logged as 12500.
    log("export_close", {static_cast<std::int64_t>(frame_rate * 1000.0)}, widen(path));
    std::shared_ptr<open_file> file;
    {
        std::lock_guard guard(lock_);
        auto it = files_.find(path);
        if (it == files_.end()) {
            set_error(error_state, "export_close");
            return;
        }
        file = std::move(it->second);
        // Once the entry is gone, later writes and a second close for this path fail with
        // error_state. Taking file->lock afterwards waits for a picture that is still being
        // written.
        files_.erase(it);
    }
    std::lock_guard guard(file->lock);
    set_error(file->writer->close(frame_rate) ? error_none : error_file, "export_close");
}

mil_id library::disp_alloc(mil_id system)
{
    log("disp_alloc", {static_cast<std::int64_t>(system)});
    std::lock_guard guard(lock_);
    if (!is_system(system)) {
        set_error(error_invalid_id, "disp_alloc");
        return 0;
    }
    set_error(error_none, "disp_alloc");
    ++displays_;
    // Starts with no buffer, no surface, a zoom of 1 and a pan of 0.
    return insert(display_object{system, 0, nullptr, {1.0, 1.0, 0.0, 0.0}});
}

void library::disp_free(mil_id display)
{
    log("disp_free", {static_cast<std::int64_t>(display)});
    std::lock_guard guard(lock_);
    if (find<display_object>(display) == nullptr) {
        set_error(error_invalid_id, "disp_free");
        return;
    }
    objects_.erase(display);
    --displays_;
    set_error(error_none, "disp_free");
}

void library::disp_select(mil_id display, mil_id buffer, display_surface* surface)
{
    log("disp_select", {static_cast<std::int64_t>(display), static_cast<std::int64_t>(buffer)});
    refresh_list refresh;
    {
        std::lock_guard guard(lock_);
        display_object* d = find<display_object>(display);
        // Buffer 0 is allowed here because it means deselect.
        if (d == nullptr || (buffer != 0 && find<buffer_object>(buffer) == nullptr)) {
            set_error(error_invalid_id, "disp_select");
            return;
        }
        d->buffer = buffer;
        // Deselecting drops the surface too, so refresh_display adds nothing and the surface is
        // not called.
        d->surface = buffer == 0 ? nullptr : surface;
        refresh_display(*d, refresh);
    }
    run_refresh(refresh);
    set_error(error_none, "disp_select");
}

void library::disp_view(mil_id display, bool zoom, double x, double y)
{
    refresh_list refresh;
    {
        std::lock_guard guard(lock_);
        display_object* d = find<display_object>(display);
        if (d == nullptr) {
            set_error(error_invalid_id, zoom ? "disp_zoom" : "disp_pan");
            return;
        }
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // zooms. Pan values are not restricted.
        if (zoom && (!(x > 0.0) || !(y > 0.0))) {
            set_error(error_argument, "disp_zoom");
            return;
        }
        (zoom ? d->view.zoom_x : d->view.pan_x) = x;
        (zoom ? d->view.zoom_y : d->view.pan_y) = y;
        refresh_display(*d, refresh);
    }
    run_refresh(refresh);
    set_error(error_none, zoom ? "disp_zoom" : "disp_pan");
}

// Adds one pending refresh with a copy of the view, or nothing if the display has no surface or
// buffer. The caller holds lock_ and passes the list to run_refresh after releasing it.
void library::refresh_display(const display_object& d, refresh_list& out)
{
    if (d.surface == nullptr) {
        return;
    }
    buffer_object* b = find<buffer_object>(d.buffer);
    if (b == nullptr) {
        return;
    }
    out.push_back({d.surface, {b->pixels(), b->width, b->height, b->pitch}, d.view});
}

// Finds the displays affected by a write to the given buffer; the caller holds lock_. This runs
// for each filled frame, so it returns at once when there are no displays.
void library::collect_refresh(mil_id written, refresh_list& out)
{
    if (displays_ == 0) {
        return;
    }
    // Tells whether b is a itself or one of its ancestors, by following the parent ids up to 0.
    auto related = [this](mil_id a, mil_id b) {
        for (mil_id id = a; id != 0;) {
            if (id == b) {
                return true;
            }
            buffer_object* o = find<buffer_object>(id);
            id = o == nullptr ? 0 : o->parent;
        }
        return false;
    };
    for (auto& [id, o] : objects_) {
        if (auto* d = std::get_if<display_object>(&o);
            d != nullptr && d->buffer != 0 &&
            (related(written, d->buffer) || related(d->buffer, written))) {
            refresh_display(*d, out);
        }
    }
}

// Must be called without lock_, on the thread that made the change.
void library::run_refresh(const refresh_list& list)
{
    for (const pending_refresh& r : list) {
        r.surface->refresh(r.image, r.view);
    }
}

// Returns the library to its starting state in a fixed order: vehicle, grabs, files, then objects
// and settings. It must not run on a grab thread, since it waits for those threads to end.
void library::reset()
{
    {
        std::lock_guard follow(follow_lock_);
        following_ = false;
        vehicle_->stop();
    }
    std::vector<std::unique_ptr<grab_engine>> engines;
    std::map<std::string, std::shared_ptr<open_file>> files;
    {
        std::lock_guard guard(lock_);
        for (auto& [id, o] : objects_) {
            if (auto* d = std::get_if<digitizer_object>(&o); d != nullptr && d->engine) {
                engines.push_back(std::move(d->engine));
            }
        }
        // The open files leave the table together with the engines, so a hook still running can no
        // longer find them to write to.
        files.swap(files_);
    }
    // The grab threads end before objects_ is cleared, because their last hook calls may still
    // look up events and buffers.
    engines.clear();
    for (auto& [path, file] : files) {
        std::lock_guard guard(file->lock);
        // No rate is known for a file left open, so it is closed with 0.
        file->writer->close(0.0);
    }
    {
        std::lock_guard guard(lock_);
        objects_.clear();
        displays_ = 0;
        pitch_padding_ = 0;
        failing_allocations_ = 0;
        unmapped_allocations_ = 0;
        listener_ = nullptr;
    }
    error_print_.store(true);
    pumped_.store(false);
    frame_rate_.store(20.0);
    // With the flag off, the default rate stored above is not reported; dig_inquire_double
    // measures instead.
    frame_rate_set_.store(false);
    temperature_.store(38.5);
    compression_.store(true);
    clear_call_log();
}

void library::set_frame_rate(double rate)
{
    frame_rate_.store(rate);
    frame_rate_set_.store(true);
}

// The new mode is stored before the gates are nudged, so that a grab thread woken by this finds
// it.
void library::set_pacing(bool pumped)
{
    pumped_.store(pumped);
    std::lock_guard guard(lock_);
    for (auto& [id, o] : objects_) {
        if (auto* d = std::get_if<digitizer_object>(&o); d != nullptr) {
            d->gate->nudge();
        }
    }
}

// Grants frames to one digitizer. Unlike grant_grabbing, it does not require a running engine, and
// an unknown id is ignored without an error code.
void library::pump(mil_id digitizer, std::uint32_t frames)
{
    std::lock_guard guard(lock_);
    if (digitizer_object* d = find<digitizer_object>(digitizer); d != nullptr) {
        d->gate->grant(frames);
    }
}

bool library::wait_pumped(mil_id digitizer, std::chrono::milliseconds timeout)
{
    std::shared_ptr<frame_gate> gate;
    {
        std::lock_guard guard(lock_);
        digitizer_object* d = find<digitizer_object>(digitizer);
        if (d == nullptr) {
            return false;
        }
        gate = d->gate;
    }
    // Waits without lock_, which hooks need to finish their frames. The shared pointer keeps the
    // gate alive if the digitizer is freed meanwhile.
    return gate->wait_granted_done(timeout);
}

void library::set_frame_listener(sim::frame_listener listener)
{
    std::lock_guard guard(lock_);
    listener_ = std::move(listener);
}

// Applies to buffers allocated from now on; existing ones keep the pitch they were created with.
void library::set_pitch_padding(std::uint32_t bytes)
{
    std::lock_guard guard(lock_);
    pitch_padding_ = bytes;
}

// Replaces the number of coming allocations to fail rather than adding to it, so 0 cancels what is
// left.
void library::fail_buffer_allocations(std::uint32_t count)
{
    std::lock_guard guard(lock_);
    failing_allocations_ = count;
}

void library::unmapped_buffer_allocations(std::uint32_t count)
{
    std::lock_guard guard(lock_);
    unmapped_allocations_ = count;
}

// Counts over the digitizer's whole life and does not restart with a new grab; 0 for an unknown
// id.
std::uint64_t library::frames_grabbed(mil_id digitizer)
{
    std::lock_guard guard(lock_);
    digitizer_object* d = find<digitizer_object>(digitizer);
    return d == nullptr ? 0 : d->frames->load();
}

// Returns a copy, so the caller can read it while other threads go on logging.
std::vector<sim::call_record> library::call_log()
{
    std::lock_guard guard(log_lock_);
    return log_;
}

void library::clear_call_log()
{
    std::lock_guard guard(log_lock_);
    log_.clear();
}

// Hook events are left out because they come and go with a running grab; what remains is what
// callers have allocated and not yet freed.
std::size_t library::live_objects()
{
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](const auto& entry) {
            return !std::holds_alternative<event_object>(entry.second);
        }));
}

} // namespace imaging
