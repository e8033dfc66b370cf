/*
 * Joins grabbed frames into tall pictures and writes them to an AVI file. start allocates the
 * picture, divides it into child buffers, one per frame, and opens the file; add_frame copies into
 * the next child and has the picture written when the last is filled; stop closes the file with
 * its playing rate and frees the buffers. init must come first, as it supplies the system,
 * digitizer and frame size.
 */
#include "station/acquisition/mil/mil_video.h"

#include <cstdio>
#include <string>

#include "platform/files/unused_path.h"
#include "platform/imaging/imaging.h"
#include "station/acquisition/mil/video_settings.h"
#include "station/core/folders/file_system.h"

namespace {

constexpr double lowest_rate = 4.0;
constexpr double unspecified_rate = 268435456.0;
constexpr double label_x = 5.0;
constexpr double label_y = 5.0;
constexpr std::size_t label_limit = 128;
constexpr double compressed_quality = 50.0;

std::wstring line_label(long lines)
{
    char text[label_limit];
    std::snprintf(text, sizeof text, " %ld ", lines);
    const std::string narrow(text);
    return std::wstring(narrow.begin(), narrow.end());
}

} // namespace

mil_video::~mil_video()
{
    stop();
    free_buffers();
}

void mil_video::init(std::uint64_t system, std::uint64_t digitizer, size_2D frame_size,
                     bool right_rail)
{
    system_ = system;
    digitizer_ = digitizer;
    frame_size_ = frame_size;
    right_rail_ = right_rail;
    const imaging::mil_int caps =
        imaging::system_inquire(system, imaging::system_inquire_capabilities);
    video_settings::set_compression_available((caps & imaging::capability_compression) != 0);
}

void mil_video::free_buffers()
{
    // The strips are children of the picture, so they are freed before it.
    if (picture_ != 0) {
        for (std::uint32_t k = 0; k < strips_per_picture; ++k) {
            if (strips_[k] != 0) {
                imaging::buf_free(strips_[k]);
                strips_[k] = 0;
            }
        }
        imaging::buf_free(picture_);
        picture_ = 0;
    }
    if (compressed_ != 0) {
        imaging::buf_free(compressed_);
        compressed_ = 0;
    }
    strips_in_use_ = 0;
}

void mil_video::start()
{
    if (!video_settings::create()) {
        return;
    }
    // Closes a recording still open before its path, format and buffers are replaced.
    stop();
    imaging::app_control(imaging::default_value, imaging::control_error_print, 0);
    free_buffers();
    const imaging::mil_int width = frame_size_.width;
    const imaging::mil_int height = frame_size_.height;
    const imaging::mil_int picture_height = height * strips_per_picture;
    file_format_ = imaging::format_avi_uncompressed;
    picture_ = imaging::buf_alloc_2d(system_, width, picture_height, imaging::type_unsigned_8,
                                     imaging::attribute_picture);
    if (video_settings::compress() && video_settings::compression_available()) {
        compressed_ =
            imaging::buf_alloc_2d(system_, width, picture_height, imaging::type_unsigned_8,
                                  imaging::attribute_picture + imaging::attribute_compressed);
        // The format changes only when the compressed buffer exists, so a failed allocation falls
        // back to an uncompressed file.
        if (compressed_ != 0) {
            imaging::buf_control(compressed_, imaging::buffer_control_quality, compressed_quality);
            file_format_ = imaging::format_avi_mjpeg;
        }
    }
    for (std::uint32_t k = 0; k < strips_per_picture; ++k) {
        // Strip k shares the picture's rows from k * height on: with frames 100 rows high, strip 2
        // covers rows 200 to 299.
        strips_[k] = imaging::buf_child_2d(picture_, 0, k * height, width, height, 0);
    }
    // A session opened again (after a stop, or after the station was killed) finds its earlier
    // recordings there: the new one goes beside them, never over them.
    path_ = files::first_unused_path(file_system().avi_dir(),
                                     right_rail_ ? "Right_Rail" : "Left_Rail", ".avi");
    imaging::export_sequence(path_.string(), file_format_, nullptr, 0, unspecified_rate,
                             imaging::export_open);
    strips_in_use_ = 0;
    frames_ = 0;
    video_settings::recording_started();
    recording_.store(true, std::memory_order_release);
}

void mil_video::add_frame(std::uint64_t grabbed_buffer)
{
    if (!is_recording()) {
        return;
    }
    ++frames_;
    imaging::buf_copy(grabbed_buffer, strips_[strips_in_use_]);
    ++strips_in_use_;
    // Only full pictures reach the file: after 14 frames two have been written, and frames 13 and
    // 14 are dropped if the recording stops there.
    if (strips_in_use_ == strips_per_picture) {
        write_picture();
        strips_in_use_ = 0;
    }
}

void mil_video::write_picture()
{
    // frames_ already counts the frame that filled the picture: the second picture of 100-row
    // frames is labelled 1200.
    const long lines = static_cast<long>(frames_) * static_cast<long>(frame_size_.height);
    imaging::graphic_text(imaging::default_value, picture_, label_x, label_y, line_label(lines));
    std::uint64_t written = picture_;
    if (file_format_ == imaging::format_avi_mjpeg) {
        // The copy into the compressed buffer does the compression, and comes after the label is
        // drawn so that the file shows it.
        imaging::buf_copy(picture_, compressed_);
        written = compressed_;
    }
    const imaging::mil_id ids[] = {written};
    imaging::export_sequence(path_.string(), file_format_, ids, 1, unspecified_rate,
                             imaging::export_write);
}

void mil_video::stop()
{
    if (!is_recording()) {
        return;
    }
    // The digitizer reports frames a second, and each picture holds six of them: the file's
    // rate is the pictures a second, so the recording plays as long as the acquisition ran.
    double rate = imaging::dig_inquire_double(digitizer_, imaging::digitizer_inquire_frame_rate) /
                  strips_per_picture;
    // 30 frames a second give 5 pictures a second; 18 give 3, which is raised to 4. The negated
    // test also catches a rate that is not a number.
    if (!(rate >= lowest_rate)) {
        rate = lowest_rate;
    }
    imaging::export_sequence(path_.string(), file_format_, nullptr, 0, rate, imaging::export_close);
    recording_.store(false, std::memory_order_release);
    free_buffers();
    // Error printing, switched off by start, comes back only when this call returns 0.
    if (video_settings::recording_stopped() == 0) {
        imaging::app_control(imaging::default_value, imaging::control_error_print, 1);
    }
}
