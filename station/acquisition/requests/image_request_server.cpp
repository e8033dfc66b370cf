#include "station/acquisition/requests/image_request_server.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "runtime/composite_cmd_proxy.h"
#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/positions/wrap32.h"
#include "station/acquisition/requests/report_cmd.h"
#include "station/core/geometry/adjust_image.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/size_2D.h"
#include "station/core/log/system_logger.h"
#include "station/core/registry/registry.h"
#include "station/core/texts/message_sink.h"
#include "station/core/texts/string_source.h"

namespace {

constexpr std::uint32_t desync_caption = 134;
constexpr std::uint32_t desync_first_ahead = 139;
constexpr std::uint32_t desync_second_ahead = 140;
// The caption buffer of the box holds 100 wide characters with the terminator.
constexpr std::size_t caption_chars = 99;

void run_report(const report_cmd& report)
{
    composite_cmd_proxy proxy;
    proxy.add(report);
    proxy.do_cmd();
}

void report_failed(const image_request& request)
{
    report_cmd r;
    r.set_id(request.id);
    r.set_position(request.position);
    r.set_failed(1);
    run_report(r);
}

void report_served(std::uint32_t id, std::int32_t centre)
{
    report_cmd r;
    r.set_id(id);
    r.set_position(centre);
    r.set_served(1);
    run_report(r);
}

void report_covered_by(std::uint32_t id, std::uint32_t covering_id)
{
    report_cmd r;
    r.set_id(id);
    r.mark_covered();
    r.set_covering_id(covering_id);
    run_report(r);
}

void log_dropped(std::uint32_t id, const char* why)
{
    char text[128];
    std::snprintf(text, sizeof text, "Image request %u dropped: %s.", id, why);
    system_logger().log_warning(text);
}

std::uint32_t image_lines()
{
    const std::int64_t lines = std::int64_t{image_request_server::image_units} *
                               encoder_settings::global().lines_per_sixteenth();
    return lines > 0 && lines <= INT32_MAX ? static_cast<std::uint32_t>(lines) : 0;
}

// At most n UTF-8 characters of text, never cutting one in two.
std::string first_chars(const std::string& text, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == n)
            return text.substr(0, i);
    }
    return text;
}

struct file_closer
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

image_request_server::image_request_server()
    : first_merger_(std::make_unique<high_speed_merger>()),
      second_merger_(std::make_unique<high_speed_merger>())
{
    std::uint32_t value = 0;
    if (registry_get_program_dword(u"CameraDesync", value))
        desync_threshold_ = static_cast<std::uint16_t>(value & 0xFFFF);
}

image_request_server::~image_request_server()
{
    {
        std::lock_guard lock(queue_mutex_);
        active_ = 0;
        queue_condition_.notify_all();
    }
    wake_serve_wait();
}

void image_request_server::attach_grabber(grabber* g, std::uint32_t side)
{
    VTracker* tracker = g ? g->tracker() : nullptr;
    if (side == 1) {
        first_grabber_ = g;
        first_merger_->init(tracker, image_units, 0.3, 1);
    } else {
        second_grabber_ = g;
        second_merger_->init(tracker, image_units, 0.3, 0);
    }
}

void image_request_server::request_image(image_request& request)
{
    char text[96];
    std::snprintf(text, sizeof text, "New image request: id:%d, pos is %d.",
                  static_cast<int>(request.id), static_cast<int>(request.position));
    system_logger().log_debug(text);
    request_image_unlogged(request, 0);
}

void image_request_server::request_image_unlogged(image_request& request, std::uint32_t)
{
    active_ = 1;
    if (!request.offset_applied) {
        request.position = wrapped_add(request.position, adjust_image().get_offset());
        request.offset_applied = 1;
    }
    high_speed_merger& merger = request.side != 0 ? *first_merger_ : *second_merger_;
    merger.add_request(request.id, static_cast<std::uint32_t>(request.position), request.length);
}

void image_request_server::poll_mergers()
{
    if (!active_)
        return;
    collect_result(*first_merger_);
    collect_result(*second_merger_);
}

void image_request_server::collect_result(high_speed_merger& merger)
{
    const merge_record r = merger.next_result();
    if (r.kind == merge_record::acquire) {
        image_request request = make_request(r);
        if (handle_request(request) == outcome::defer) {
            {
                // Queued only now that the image mutex is released: the queue mutex comes
                // first.
                std::lock_guard lock(queue_mutex_);
                defer_locked(request);
                queue_condition_.notify_one();
            }
            wake_serve_wait();
        }
    } else if (r.kind == merge_record::covered) {
        report_covered(r);
    }
}

image_request image_request_server::make_request(const merge_record& r)
{
    image_request request;
    request.offset_applied = 1;
    request.side = r.side;
    request.id = r.id;
    // A merger's segment runs from its first end on for the request's length, also where it
    // runs over the end of the 32-bit range (where its smaller end and its length would be
    // those of the rest of the range). A length of 0 comes as (p, p - 1) and centres alike.
    request.length = static_cast<std::uint32_t>(r.segment.last()) -
                     static_cast<std::uint32_t>(r.segment.first()) + 1;
    request.position = r.segment.first();
    request.second_position = static_cast<std::uint32_t>(request.position);
    return request;
}

void image_request_server::defer_locked(const image_request& request)
{
    // A request cut during a stop must not wait into the next run, whose ring starts afresh.
    if (active_)
        deferred_.push_back(request);
    else
        log_dropped(request.id, "server stopped");
}

image_request_server::outcome image_request_server::handle_request(image_request& request)
{
    std::lock_guard lock(image_mutex_);
    grabber* g = grabber_for(request.side);
    if (request.length != image_units) {
        request.position =
            wrapped_add(request.position, -((std::int64_t{image_units} - request.length) / 2));
        request.length = image_units;
    }
    if (!g) {
        report_failed(request);
        return outcome::failed;
    }
    size_2D frame{};
    grabber::frame_size(&frame);
    const std::uint32_t width = frame.width;
    const std::uint32_t height = image_lines();
    mem_buf_proxy image;
    const img_file_header size_check =
        img_file_header::make(request.id, request.position, request.side, width, height);
    if (!size_check.has_valid_size() || !image.resize(size_2D{width, height})) {
        report_failed(request);
        return outcome::failed;
    }
    std::uint32_t status = 0;
    if (g->extract(static_cast<std::uint32_t>(request.position), &image, &status)) {
        if (!write_image(request, image, width, height)) {
            report_failed(request);
            return outcome::failed;
        }
        report_served(request.id, wrapped_add(request.position, image_units / 2));
        return outcome::served;
    }
    if (status != 1 && g->still_available(static_cast<std::uint32_t>(request.position)))
        return outcome::defer;
    report_failed(request);
    return outcome::failed;
}

bool image_request_server::write_image(const image_request& request, const mem_buf_proxy& image,
                                       std::uint32_t width, std::uint32_t height)
{
    std::filesystem::path path;
    if (!image_file_name::raw_path(request.id, path))
        return false;
    // "x": an existing file, a request already served under this id, is never overwritten.
    std::unique_ptr<std::FILE, file_closer> file(std::fopen(path.c_str(), "wbxe"));
    if (!file)
        return false;
    const img_file_header header =
        img_file_header::make(request.id, request.position, request.side, width, height);
    const std::size_t pixels = static_cast<std::size_t>(image.pitch()) * height;
    bool ok = std::fwrite(&header, sizeof header, 1, file.get()) == 1 &&
              std::fwrite(image.data(), 1, pixels, file.get()) == pixels;
    ok = std::fclose(file.release()) == 0 && ok;
    if (!ok) {
        // A short file would be shown and converted as if whole.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    return ok;
}

grabber* image_request_server::grabber_for(std::uint8_t side) const
{
    return side != 0 ? first_grabber_ : second_grabber_;
}

void image_request_server::report_covered(const merge_record& r)
{
    report_covered_by(r.id, r.covering_id);
}

void image_request_server::report_request_covered(const image_request& request)
{
    report_covered_by(request.id, request.covering_id);
}

void image_request_server::serve_requests()
{
    std::unique_lock lock(queue_mutex_);
    queue_condition_.wait(lock, [this] { return !deferred_.empty() || !active_; });
    if (deferred_.size() > max_deferred) {
        for (const image_request& r : deferred_)
            log_dropped(r.id, "too many deferred requests");
        deferred_.clear();
        unready_at_.reset();
        return;
    }
    if (deferred_.empty())
        return;
    const image_request head = deferred_.front();
    grabber* g = grabber_for(head.side);
    if (slept_unchanged(lock, g))
        return;
    unready_at_.reset();
    // Noted before the look, so that a frame stored during it ends the next pass's sleep.
    const std::uint64_t seen = g ? g->changes().count() : 0;
    const auto lines = static_cast<std::int32_t>(image_lines());
    if (!g || !g->range_ready(static_cast<std::uint32_t>(head.position), lines)) {
        if (head_is_lost(head)) {
            deferred_.pop_front();
            report_failed(head);
            return;
        }
        unready_at_ = seen;
        return;
    }
    for (std::size_t n = deferred_.size(); n > 0 && !deferred_.empty(); --n) {
        image_request request = deferred_.front();
        deferred_.pop_front();
        const outcome result = handle_request(request);
        if (result == outcome::defer)
            defer_locked(request);
        if (result != outcome::served)
            break;
    }
}

bool image_request_server::slept_unchanged(std::unique_lock<std::mutex>& lock, grabber* g)
{
    if (!g || !active_ || unready_at_ != g->changes().count())
        return false;
    // Nothing has changed since the head was last found waiting for its stretch: sleep until
    // its camera stores a frame, a request is deferred or the server stops. A stop clears
    // active_ under the queue mutex before it fires, so it is either seen above or wakes this.
    const std::uint64_t seen = *unready_at_;
    lock.unlock();
    g->changes().wait_past(seen);
    return true;
}

bool image_request_server::head_is_lost(const image_request& head)
{
    grabber* g = grabber_for(head.side);
    if (!g)
        return true;
    const auto position = static_cast<std::uint32_t>(head.position);
    if (!g->still_available(position))
        return true;
    // Only a cut attempt tells a stretch passed before the last reversal, and only a cut of
    // the request's own size asks about its far end: in backward travel the cut begins
    // there, so a shorter probe would look at another stretch than the request's.
    size_2D frame{};
    grabber::frame_size(&frame);
    const size_2D size{frame.width, image_lines()};
    if ((probe_.width() != size.width || probe_.height() != size.height) && !probe_.resize(size))
        return false;
    std::uint32_t status = 0;
    g->extract(position, &probe_, &status);
    return status == 1;
}

std::size_t image_request_server::deferred_count()
{
    std::lock_guard lock(queue_mutex_);
    return deferred_.size();
}

std::uint32_t image_request_server::check_camera_sync(bool check, const string_source* strings)
{
    const std::uint32_t a = first_grabber_ ? first_grabber_->frame_count() : 0;
    const std::uint32_t b = second_grabber_ ? second_grabber_->frame_count() : 0;
    const auto ia = static_cast<std::int32_t>(a);
    const auto ib = static_cast<std::int32_t>(b);
    const auto difference = static_cast<std::int32_t>(a - b);
    const std::int64_t size = difference < 0 ? -std::int64_t{difference} : difference;
    // The user-interface timer and the host thread both ask; the exchange lets only the first
    // of two racing callers raise the warning.
    if (check && size >= desync_threshold_ && warned_.exchange(1) == 0) {
        auto text = [strings](std::uint32_t id) {
            return strings ? strings->text(id) : string_source::get(id);
        };
        const std::string caption = first_chars(text(desync_caption), caption_chars);
        if (ia > ib)
            message_sink::report(message_sink::kind::warning, text(desync_first_ahead), caption);
        else if (ia < ib)
            message_sink::report(message_sink::kind::warning, text(desync_second_ahead), caption);
    }
    return ia > ib ? a : b;
}

void image_request_server::set_ppi(std::uint32_t ppi)
{
    if (first_grabber_)
        first_grabber_->set_ppi(ppi);
    if (second_grabber_)
        second_grabber_->set_ppi(ppi);
}

void image_request_server::stop()
{
    {
        // Set and signalled under the mutex, so a waiter between its test and its wait
        // cannot miss the stop.
        std::lock_guard lock(queue_mutex_);
        active_ = 0;
        queue_condition_.notify_one();
    }
    wake_serve_wait();
    first_merger_->reset();
    second_merger_->reset();
    std::lock_guard lock(queue_mutex_);
    for (const image_request& r : deferred_)
        log_dropped(r.id, "server stopped");
    deferred_.clear();
    unready_at_.reset();
}

void image_request_server::wake_serve_wait()
{
    // The serve pass sleeps on its head's camera, which may be either.
    for (grabber* g : {first_grabber_, second_grabber_}) {
        if (g)
            g->changes().fire();
    }
}

void image_request_server::poll_positions()
{
    if (first_grabber_)
        first_grabber_->poll_position();
    if (second_grabber_)
        second_grabber_->poll_position();
}
