// The typed reader of the station's configuration file "Kelvane.xml": one getter per element,
// each giving the station's default when the element is missing or does not convert. Built on
// the stack by each user, read and discarded; one thread.
#pragma once

#include <cstdint>

#include "station/core/config/XMLHelper.h"

class KelvaneXML : public XMLHelper
{
  public:
    // Loads the file at once; a file that cannot be read leaves every getter at its default.
    explicit KelvaneXML(const char* path, const char* root = "Kelvane");

    // Section finders rewind first, so each finds the first section of its name; 1 or 0.
    // After a failed one the value getters search the whole document.
    int find_encoder_section() { return find_first("Encoder"); }
    int find_camera_section() { return find_first("Camera"); }
    int find_video_section() { return find_first("Video"); }
    int find_comports_section() { return find_first("COMPorts"); }
    int find_display_section() { return find_first("Display"); }
    int find_buffers_section() { return find_first("Buffers"); }
    int find_save_buffers_section() { return find_first("SaveBuffers"); }
    int find_int_line_int_frame_section() { return find_first("IntLineIntFrame"); }
    int find_ext_line_int_frame_section() { return find_first("ExtLineIntFrame"); }
    int find_int_line_ext_frame_section() { return find_first("IntLineExtFrame"); }
    int find_ext_line_ext_frame_section() { return find_first("ExtLineExtFrame"); }

    // Value getters read from the start of the current section, whichever that is.
    std::int32_t ppi() { return number("PPI", 96); }
    std::int32_t image_inches() { return number("ImageInches", 24); }
    // False only when the text is not empty and starts with neither T nor t.
    bool standard();
    std::int32_t res_reduction_factor() { return number("ResReductionFactor", 1); }
    double exposure_time();
    // True only when the text is not empty and starts with neither F nor f.
    bool video_enable() { return flag("Enable"); }
    std::int32_t camera1_port() { return number("Camera1", 0); }
    std::int32_t camera2_port() { return number("Camera2", 0); }

    std::int32_t width() { return number("Width", 0); }
    std::int32_t height() { return number("Height", 0); }
    std::int32_t rotation() { return number("Rotation", 0); }
    std::int32_t buffer_width() { return number("BufferWidth", 0); }
    std::int32_t buffer_height() { return number("BufferHeight", 0); }
    std::int32_t pixels() { return number("Pixels", 0); }
    std::int32_t lines() { return number("Lines", 0); }
    std::int32_t buffers_count() { return number("BuffersCount", 0); }
    std::int32_t frames() { return number("Frames", 0); }
    std::int32_t offset1() { return number("Offset1", 0); }
    std::int32_t offset2() { return number("Offset2", 0); }
    std::int32_t capture_width() { return number("CaptureWidth", 0); }
    std::int32_t capture_height() { return number("CaptureHeight", 0); }
    std::int32_t extra_height() { return number("ExtraHeight", 0); }
    std::int32_t frames_per_segment() { return number("FramesPerSegment", 0); }
    std::int32_t timeout() { return number("Timeout", 0); }
    std::int32_t exposure() { return number("Exposure", 0); }
    std::int32_t line_rate() { return number("LineRate", 0); }
    std::int32_t setup_line_rate() { return number("SetupLineRate", 0); }
    std::int32_t line_divider() { return number("LineDivider", 0); }
    bool vertical_scrolling() { return flag("VerticalScrolling"); }
    bool horizontal_scrolling() { return flag("HorizontalScrolling"); }
    bool fine() { return flag("Fine"); }
    bool coarse() { return flag("Coarse"); }

  private:
    int find_first(const char* section);
    std::int32_t number(const char* name, std::int32_t fallback);
    bool flag(const char* name);
};
