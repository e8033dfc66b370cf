// One AVI file being written: uncompressed grey or MJPEG pictures of one size. The header is
// written with the first picture; the frame rate, known only at close, is patched into the
// header after the trailer. One thread at a time (the library serialises calls per file).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

namespace imaging {

class avi_writer
{
  public:
    // Creates (truncates) the file; null when it cannot be created.
    static std::unique_ptr<avi_writer> open(const std::string& path, bool compressed);
    ~avi_writer();
    avi_writer(const avi_writer&) = delete;
    avi_writer& operator=(const avi_writer&) = delete;

    // Packed rows (pitch = width). False when the picture could not be written; a picture of
    // another size than the first one is refused.
    bool write(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, int quality);
    // Finishes the file with the given rate (a rate that is not positive keeps the provisional
    // one). False when the file could not be completed.
    bool close(double frame_rate);

  private:
    avi_writer(std::string path, bool compressed);
    bool start(std::uint32_t width, std::uint32_t height);
    bool write_packet(const std::uint8_t* bytes, std::size_t size);
    void release();

    std::string path_;
    bool compressed_;
    AVFormatContext* context_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::int64_t pictures_ = 0;
    std::vector<std::uint8_t> scratch_; // the last JPEG picture
};

} // namespace imaging
