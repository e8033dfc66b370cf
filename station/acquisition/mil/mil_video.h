// The AVI recorder of one camera: stacks six consecutive frames into one picture, labels it
// with the running line count and appends it to the camera's file in the session's AVI
// folder; an earlier recording there is never replaced. start and stop run on the thread that
// starts and stops the digitizer; add_frame on the imaging library's grab thread, never at the
// same time as start or stop (the digitizer stops its processing before it stops the recorder).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>

#include "station/core/images/size_2D.h"

class mil_video
{
  public:
    mil_video() = default;
    // Stops a recording still open and frees the buffers.
    virtual ~mil_video();
    mil_video(const mil_video&) = delete;
    mil_video& operator=(const mil_video&) = delete;

    // From the digitizer's attach; the side names the file (the factory knows which camera is
    // which; the device number is 0 for both GigE Vision cameras).
    void init(std::uint64_t system, std::uint64_t digitizer, size_2D frame_size, bool right_rail);
    // Nothing unless VideoCreate is set.
    void start();
    void add_frame(std::uint64_t grabbed_buffer);
    void stop();
    bool is_recording() const { return recording_.load(std::memory_order_acquire); }

    // 256 uncompressed, 512 compressed: fixed at start.
    std::uint32_t file_format() const { return file_format_; }
    const std::filesystem::path& file_path() const { return path_; }

  private:
    static constexpr std::uint32_t strips_per_picture = 6;

    void free_buffers();
    void write_picture();

    std::uint64_t system_ = 0;
    std::uint64_t digitizer_ = 0;
    bool right_rail_ = false;
    std::uint64_t picture_ = 0;
    std::uint64_t compressed_ = 0;
    std::array<std::uint64_t, strips_per_picture> strips_{};
    std::uint32_t strips_in_use_ = 0;
    std::uint32_t file_format_ = 256;
    std::uint32_t frames_ = 0;
    size_2D frame_size_;
    std::filesystem::path path_;
    // Set only once the buffers and the file exist: the grab thread reads it.
    std::atomic<bool> recording_{false};
};
