// Turns the host's image requests into stored images: shifts each request by the image
// position offset, merges it with its camera's merger, cuts the merged image out of the
// camera's grabber, writes it as a raw image file under the session's img folder and reports
// the outcome. Requests whose stretch is not completely stored yet wait in the deferred queue
// for the request-serve thread.
//
// Threads: request_image on the host or user-interface thread; poll_mergers on the merger-poll
// thread; serve_requests on the request-serve thread; check_camera_sync, set_ppi and
// attach_grabber on the user-interface thread (check_camera_sync also on the host thread);
// stop on the host or user-interface thread while the two worker threads still run. The owner
// joins the worker threads before it deletes the server.
//
// Locks: the queue mutex is always taken before the image mutex, never while it is held.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "station/acquisition/requests/high_speed_merger.h"
#include "station/acquisition/requests/image_request.h"
#include "station/core/images/mem_buf_proxy.h"

class grabber;
class string_source;

class image_request_server
{
  public:
    // What became of one request in handle_request.
    enum class outcome
    {
        served, // the file was written and reported served
        failed, // reported failed
        defer,  // not complete yet and still coming: the caller queues it, no report yet
    };

    // Every image is 384 units (24 inches) long.
    static constexpr std::uint32_t image_units = 384;
    // Above this many deferred requests all of them are dropped.
    static constexpr std::size_t max_deferred = 100;
    static constexpr std::uint16_t default_desync_threshold = 500;

    // Reads the desync threshold, registry value "CameraDesync" (500 when absent).
    image_request_server();
    ~image_request_server();
    image_request_server(const image_request_server&) = delete;
    image_request_server& operator=(const image_request_server&) = delete;

    // side 1: the first camera; any other value: the second. g is not owned.
    void attach_grabber(grabber* g, std::uint32_t side);
    // Logs the request (debug), adds the offset unless already applied (request is modified)
    // and hands it to its camera's merger.
    void request_image(image_request& request);
    void request_image_unlogged(image_request& request, std::uint32_t unused);
    // One poll of both mergers; nothing until the first request.
    void poll_mergers();
    // One pass over the deferred requests; blocks while none wait and the server is active,
    // and, while the head was found waiting for its stretch at the last pass and nothing has
    // changed since, until its camera's grabber fires its changes, a request is deferred or
    // the server stops.
    void serve_requests();
    // Warns the operator once per server when the frame counts are threshold or more apart.
    // strings: where the texts come from (null: the installed language texts). The larger
    // frame count is the result.
    std::uint32_t check_camera_sync(bool check, const string_source* strings);
    void set_ppi(std::uint32_t ppi);
    // Inactive again; mergers reset; deferred requests dropped without report (logged).
    void stop();
    void poll_positions();

    // Cuts, writes and reports one merged request (centred in place). Holds the image mutex;
    // a deferral is left to the caller, who queues it under the queue mutex.
    outcome handle_request(image_request& request);

    // Reports the request covered by its covering id (the grouping that sets it is not used).
    void report_request_covered(const image_request& request);

    std::uint16_t desync_threshold() const { return desync_threshold_; }
    bool active() const { return active_.load() != 0; }
    std::size_t deferred_count();

  private:
    void collect_result(high_speed_merger& merger);
    static image_request make_request(const merge_record& r);
    void report_covered(const merge_record& r);
    // Sleeps, releasing the queue mutex, while nothing has changed on the head's grabber g
    // since the last look found the head waiting; true when it slept (the pass ends).
    bool slept_unchanged(std::unique_lock<std::mutex>& lock, grabber* g);
    // True when the head of the queue can never be served (callers hold queue_mutex_).
    bool head_is_lost(const image_request& head);
    // Queues a deferral while active, else drops it (callers hold queue_mutex_).
    void defer_locked(const image_request& request);
    // Ends a serve pass's sleep for track: fires both grabbers' changes. Holding no lock.
    void wake_serve_wait();
    bool write_image(const image_request& request, const mem_buf_proxy& image, std::uint32_t width,
                     std::uint32_t height);
    grabber* grabber_for(std::uint8_t side) const;

    std::deque<image_request> deferred_; // guarded by queue_mutex_
    grabber* first_grabber_ = nullptr;
    grabber* second_grabber_ = nullptr;
    // Written under queue_mutex_ by stop, so a waiter cannot miss it; read anywhere.
    std::atomic<std::uint8_t> active_{0};
    // The count of the head's grabber's changes noted before the last look that found the
    // head waiting for its stretch; none once the head has left the queue. Guarded by
    // queue_mutex_.
    std::optional<std::uint64_t> unready_at_;
    std::unique_ptr<high_speed_merger> first_merger_;
    std::unique_ptr<high_speed_merger> second_merger_;
    std::mutex image_mutex_;
    std::mutex queue_mutex_;
    std::condition_variable queue_condition_;
    std::uint16_t desync_threshold_ = default_desync_threshold;
    std::atomic<std::uint8_t> warned_{0};
    // An image of the served size for asking a grabber where a waiting stretch lies;
    // request-serve thread only, under queue_mutex_.
    mem_buf_proxy probe_;
};
