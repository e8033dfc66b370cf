// The world an image request server needs in a test: data folders on a scratch volume with an
// open session, the image-buffer and stored-frame registries, the image position offset, and a
// report target that records every outcome in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/requests/image_request_server.h"
#include "station/acquisition/requests/report_cmd.h"
#include "station/acquisition/requests/report_target.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/acquisition/requests/tests/requests_test_support.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/geometry/adjust_image_proxy.h"
#include "station/core/globals/process_global.h"
#include "station/core/images/mem_buf_proxy.h"

// Outcomes as "served 5 1032", "failed 9", "covered 8 7", in the order they arrived.
class recording_report_target : public report_target
{
  public:
    void report_failed(std::uint32_t id) override { add("failed " + std::to_string(id)); }
    void report_served(std::uint32_t id, std::int32_t position) override
    {
        add("served " + std::to_string(id) + " " + std::to_string(position));
    }
    void report_covered(std::uint32_t id, std::uint32_t covering_id) override
    {
        add("covered " + std::to_string(id) + " " + std::to_string(covering_id));
    }

    std::vector<std::string> reports()
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    // Waits, up to a generous deadline, until at least n reports arrived.
    bool wait_for(std::size_t n)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return reports_.size() >= n; });
    }

  private:
    void add(std::string text)
    {
        std::lock_guard lock(mutex_);
        reports_.push_back(std::move(text));
        cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::string> reports_;
};

// The request-serve thread of a test: serve passes one after another until told to end, each
// counted, so a test can wait for the n-th pass or see how few passes a quiet spell took.
class counted_serve_thread
{
  public:
    explicit counted_serve_thread(image_request_server& server)
        : thread_([this, &server] { run(server); })
    {
    }
    // The owner has ended the loop (end) and woken the server's wait; otherwise this waits.
    ~counted_serve_thread() { thread_.join(); }
    counted_serve_thread(const counted_serve_thread&) = delete;
    counted_serve_thread& operator=(const counted_serve_thread&) = delete;

    int passes()
    {
        std::lock_guard lock(mutex_);
        return passes_;
    }
    // Waits, up to a generous deadline, until at least n passes have ended.
    bool wait_passes(int n)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return passes_ >= n; });
    }
    // The loop ends after its pass; wake runs next (the server's stop, which ends a sleeping
    // pass). True when the loop has ended within a generous deadline.
    bool end(const std::function<void()>& wake)
    {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake();
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(60), [&] { return ended_; });
    }

  private:
    void run(image_request_server& server)
    {
        std::unique_lock lock(mutex_);
        while (!ending_) {
            lock.unlock();
            server.serve_requests();
            lock.lock();
            ++passes_;
            cv_.notify_all();
        }
        ended_ = true;
        cv_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    int passes_ = 0;      // guarded by mutex_
    bool ending_ = false; // guarded by mutex_
    bool ended_ = false;  // guarded by mutex_
    std::thread thread_;
};

class server_test : public temp_dir_test
{
  protected:
    void SetUp() override
    {
        temp_dir_test::SetUp();
        std::filesystem::create_directories(dir_ / "volume");
        folders_ = std::make_unique<locked_global<file_system_imp>>(
            files::volume_list{{"QSTOR", dir_ / "volume"}}, dir_ / "bin" / "Kelvane");
        file_system().open_session(u"S");
        report_cmd::set_target(&target_);
    }
    void TearDown() override
    {
        report_cmd::clear_target();
        folders_.reset();
        temp_dir_test::TearDown();
    }

    static std::filesystem::path raw_path(std::uint32_t id)
    {
        std::filesystem::path path;
        image_file_name::raw_path(id, path);
        return path;
    }

    image_buffer_registry images_;
    process_global<stored_frame_registry> stored_;
    process_global<adjust_image_proxy> offset_;
    std::unique_ptr<locked_global<file_system_imp>> folders_;
    recording_report_target target_;
};
