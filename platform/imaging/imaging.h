// The station's imaging library: applications, camera systems, 8-bit 2-D buffers, digitizers
// grabbing continuously into a ring with a hook on the library's own thread, displays and AVI
// sequence export. Every operation may be called from any thread; ids are process-wide.
#pragma once

#include <cstdint>
#include <string_view>

namespace imaging {

class display_surface;

using mil_id = std::uint64_t;
using mil_int = std::int64_t;

// The library's stand-in for "default" wherever an id, a number or a rate may be defaulted.
inline constexpr mil_id default_value = 0x10000000;
// The host system exists from load on and is never allocated or freed.
inline constexpr mil_id host_system = 0x7F000001;

// Application control and error query.
inline constexpr mil_int control_error_print = 0x40000000;
inline constexpr mil_int error_query_current = 0x1000003;

// System inquiry: board capabilities; the bit says that pictures can be compressed.
inline constexpr mil_int system_inquire_capabilities = 17002;
inline constexpr mil_int capability_compression = 0x1000;

// Buffer types, attributes, inquiries and controls.
inline constexpr mil_int type_unsigned_8 = 8;
inline constexpr mil_int attribute_grab_image = 28;
inline constexpr mil_int attribute_display_image = 36;
inline constexpr mil_int attribute_onboard_memory = 0x80000;
inline constexpr mil_int attribute_host_memory = 0x100000;
inline constexpr mil_int attribute_picture = 0x100014;
inline constexpr mil_int attribute_compressed = 0x804000;
inline constexpr mil_int buffer_inquire_host_address = 0x10000;
inline constexpr mil_int buffer_inquire_pitch = 0x8000000;
inline constexpr mil_int buffer_control_quality = 2564;

// Digitizer allocation, controls and inquiries.
inline constexpr mil_int digitizer_init_gige = 2;
inline constexpr mil_int digitizer_control_grab_mode = 4016;
inline constexpr mil_int digitizer_control_grab_timeout = 4127;
inline constexpr mil_int digitizer_control_channel = 0x80000005;
inline constexpr mil_int digitizer_control_sync = 0xA0000005;
inline constexpr mil_int digitizer_inquire_device_number = 1009;
inline constexpr mil_int digitizer_inquire_frame_rate = 6607;
inline constexpr mil_int feature_inquire_value = 0xFA0000;
inline constexpr mil_int feature_type_double = 0x5000000000;

// Processing (continuous grab into a ring of buffers).
inline constexpr mil_int process_start = 2;
inline constexpr mil_int process_stop = 4;
inline constexpr mil_int process_synchronous = 1;
inline constexpr mil_int process_asynchronous = 2;
inline constexpr std::uint32_t hook_buffer_modified = 0x40000000;
inline constexpr mil_int hook_info_buffer_id = 0x40160000;
inline constexpr mil_int hook_info_buffer_index = 0x401B0000;

// Sequence export.
inline constexpr mil_int format_avi_uncompressed = 256;
inline constexpr mil_int format_avi_mjpeg = 512;
inline constexpr mil_int export_write = 2;
inline constexpr mil_int export_open = 16;
inline constexpr mil_int export_close = 32;

// Displays.
inline constexpr mil_int display_init_window = 0x1000000;

// Graphic text is drawn in cells of this size from the given top-left corner.
inline constexpr int text_cell_width = 6;
inline constexpr int text_cell_height = 9;

// Error codes of the last operation on the calling thread.
inline constexpr mil_int error_none = 0;
inline constexpr mil_int error_invalid_id = 1;
inline constexpr mil_int error_allocation = 2;
inline constexpr mil_int error_argument = 3;
inline constexpr mil_int error_state = 4;
inline constexpr mil_int error_file = 5;

// Called on the digitizer's grab thread, one call at a time per digitizer; returns 0.
using hook_function = mil_int (*)(std::uint32_t hook_type, mil_id event_id, void* user);

mil_id app_alloc(std::wstring_view descriptor, mil_int init_flag);
void app_free(mil_id application);
void app_control(mil_id application, mil_int control, mil_int value);
// The error code of the calling thread's last operation, 0 when it succeeded.
mil_int app_get_error(mil_id application, mil_int query);

// 0 when the descriptor is unknown or no application exists.
mil_id system_alloc(mil_id context, std::wstring_view descriptor, mil_int device,
                    mil_int init_flag);
void system_free(mil_id system);
mil_int system_inquire(mil_id system, mil_int inquiry);

// Every buffer is 8-bit and host-mapped; 0 on failure.
mil_id buf_alloc_2d(mil_id system, mil_int width, mil_int height, mil_int type, mil_int attribute);
// A child shares its parent's pixels; the region must lie inside the parent.
mil_id buf_child_2d(mil_id parent, mil_int x, mil_int y, mil_int width, mil_int height,
                    mil_int flag);
// Frees the buffer and its children.
void buf_free(mil_id buffer);
// Copies the common area of the two buffers, rows from the top.
void buf_copy(mil_id source, mil_id destination);
void buf_clear(mil_id buffer, double value);
mil_int buf_inquire(mil_id buffer, mil_int inquiry);
void buf_control(mil_id buffer, mil_int control, double value);
// Writes the pixels along the horizontal or vertical line from (x1, y1) to (x2, y2), both ends
// included, clipped to the buffer.
void buf_put_line(mil_id buffer, mil_int x1, mil_int y1, mil_int x2, mil_int y2,
                  const std::uint8_t* pixels);
// Draws the text in white on black cells; only digits, space, '-' and '.' have glyphs.
void graphic_text(mil_id graphic_context, mil_id buffer, double x, double y,
                  std::wstring_view text);

// By device number (frame grabber) or by camera name (GigE Vision); 0 on failure.
mil_id dig_alloc(mil_id system, mil_int device, std::string_view camera_file, mil_int init_flag);
mil_id dig_alloc(mil_id system, std::wstring_view camera_name, std::string_view camera_file,
                 mil_int init_flag);
void dig_free(mil_id digitizer);
void dig_control(mil_id digitizer, mil_int control, mil_int value);
mil_int dig_inquire(mil_id digitizer, mil_int inquiry);
double dig_inquire_double(mil_id digitizer, mil_int inquiry);
// Reads a camera feature; false (and out untouched) when the feature is unknown.
bool dig_inquire_feature(mil_id digitizer, mil_int operation, std::wstring_view name, mil_int type,
                         double* out);
// process_start fills the buffers in array order, cyclically, calling the hook after each fill;
// a buffer is not refilled while its own hook call runs. process_stop returns after the last
// hook call has returned; it must not be called from inside the hook.
void dig_process(mil_id digitizer, const mil_id* buffers, mil_int count, mil_int operation,
                 mil_int flag, hook_function hook, void* user);
// Valid only inside the hook call that received the event id.
void hook_get_info(mil_id event_id, mil_int info, mil_int* out);

// Opens (buffers null, count 0), writes (the given buffers, one picture each) and closes the AVI
// file at the path. The rate given at close is the one the file carries.
void export_sequence(std::string_view path, mil_int format, const mil_id* buffers, mil_int count,
                     double frame_rate, mil_int flag);

mil_id disp_alloc(mil_id system, mil_int device, std::wstring_view descriptor, mil_int init_flag);
void disp_free(mil_id display);
// Shows the buffer on the surface (not owned); buffer 0 deselects. Every later write into the
// buffer refreshes the surface on the writing thread.
void disp_select(mil_id display, mil_id buffer, display_surface* surface);
void disp_zoom(mil_id display, double x, double y);
void disp_pan(mil_id display, double x, double y);

} // namespace imaging
