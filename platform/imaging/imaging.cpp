/*
 * Forwards the imaging API's free functions to the single library object, which holds the ids, the
 * locks and the state. Most functions only pass their arguments on, and some drop parameters the
 * library has no use for. Three do work of their own: dig_process and export_sequence turn one
 * call with an operation or flag into separate library calls, and dig_inquire_feature filters its
 * arguments first. Failures found here are recorded with library::set_error, so callers read them
 * through app_get_error like those found deeper down.
 */
#include "platform/imaging/imaging.h"

#include <string>
#include <vector>

#include "platform/imaging/library.h"

namespace imaging {

namespace {

library& lib()
{
    return library::instance();
}

} // namespace

mil_id app_alloc(std::wstring_view descriptor, mil_int init_flag)
{
    return lib().app_alloc(descriptor, init_flag);
}

void app_free(mil_id application)
{
    lib().app_free(application);
}

void app_control(mil_id application, mil_int control, mil_int value)
{
    lib().app_control(application, control, value);
}

// Both arguments are ignored. The code is kept per thread, so a failure on a grab thread is not
// visible to the thread that started the grab.
mil_int app_get_error(mil_id, mil_int)
{
    return library::last_error();
}

mil_id system_alloc(mil_id context, std::wstring_view descriptor, mil_int device, mil_int init_flag)
{
    return lib().system_alloc(context, descriptor, device, init_flag);
}

void system_free(mil_id system)
{
    lib().system_free(system);
}

mil_int system_inquire(mil_id system, mil_int inquiry)
{
    return lib().system_inquire(system, inquiry);
}

mil_id buf_alloc_2d(mil_id system, mil_int width, mil_int height, mil_int type, mil_int attribute)
{
    return lib().buf_alloc_2d(system, width, height, type, attribute);
}

// The last parameter, the flag, is dropped; a child is defined by its parent and region alone.
mil_id buf_child_2d(mil_id parent, mil_int x, mil_int y, mil_int width, mil_int height, mil_int)
{
    return lib().buf_child_2d(parent, x, y, width, height);
}

void buf_free(mil_id buffer)
{
    lib().buf_free(buffer);
}

void buf_copy(mil_id source, mil_id destination)
{
    lib().buf_copy(source, destination);
}

void buf_clear(mil_id buffer, double value)
{
    lib().buf_clear(buffer, value);
}

mil_int buf_inquire(mil_id buffer, mil_int inquiry)
{
    return lib().buf_inquire(buffer, inquiry);
}

void buf_control(mil_id buffer, mil_int control, double value)
{
    lib().buf_control(buffer, control, value);
}

void buf_put_line(mil_id buffer, mil_int x1, mil_int y1, mil_int x2, mil_int y2,
                  const std::uint8_t* pixels)
{
    lib().buf_put_line(buffer, x1, y1, x2, y2, pixels);
}

void graphic_text(mil_id, mil_id buffer, double x, double y, std::wstring_view text)
{
    lib().graphic_text(buffer, x, y, text);
}

// The empty camera name tells library::dig_alloc to select by device number.
mil_id dig_alloc(mil_id system, mil_int device, std::string_view camera_file, mil_int init_flag)
{
    return lib().dig_alloc(system, device, {}, camera_file, init_flag);
}

mil_id dig_alloc(mil_id system, std::wstring_view camera_name, std::string_view camera_file,
                 mil_int init_flag)
{
    // An empty name must be refused here: further down it means selection by number, so the call
    // would quietly allocate device 0.
    if (camera_name.empty()) {
        library::set_error(error_argument, "dig_alloc");
        return 0;
    }
    return lib().dig_alloc(system, 0, camera_name, camera_file, init_flag);
}

void dig_free(mil_id digitizer)
{
    lib().dig_free(digitizer);
}

void dig_control(mil_id digitizer, mil_int control, mil_int value)
{
    lib().dig_control(digitizer, control, value);
}

mil_int dig_inquire(mil_id digitizer, mil_int inquiry)
{
    return lib().dig_inquire(digitizer, inquiry);
}

double dig_inquire_double(mil_id digitizer, mil_int inquiry)
{
    return lib().dig_inquire_double(digitizer, inquiry);
}

bool dig_inquire_feature(mil_id digitizer, mil_int operation, std::wstring_view name, mil_int type,
                         double* out)
{
    // Only a value inquiry of type double is supported; out is left untouched when this check
    // fails.
    if (operation != feature_inquire_value || type != feature_type_double) {
        library::set_error(error_argument, "dig_inquire_feature");
        return false;
    }
    return lib().dig_inquire_feature(digitizer, name, out);
}

void dig_process(mil_id digitizer, const mil_id* buffers, mil_int count, mil_int operation,
                 mil_int flag, hook_function hook, void* user)
{
    // The log entry holds digitizer, count, operation and flag, then the buffer ids. A stop may
    // pass null buffers with a non-zero count, so the loop tests the pointer as well. The flag is
    // recorded but does not change how the grab runs.
    std::vector<std::int64_t> args{static_cast<std::int64_t>(digitizer), count, operation, flag};
    for (mil_int i = 0; buffers != nullptr && i < count; ++i) {
        args.push_back(static_cast<std::int64_t>(buffers[i]));
    }
    lib().log("dig_process", std::move(args));
    if (operation == process_start) {
        lib().dig_start(digitizer, buffers, count, hook, user);
    } else if (operation == process_stop) {
        lib().dig_stop(digitizer);
    } else {
        library::set_error(error_argument, "dig_process");
    }
}

void hook_get_info(mil_id event_id, mil_int info, mil_int* out)
{
    lib().hook_get_info(event_id, info, out);
}

void export_sequence(std::string_view path, mil_int format, const mil_id* buffers, mil_int count,
                     double frame_rate, mil_int flag)
{
    // Open files are looked up by this exact string, so open, write and close must spell the path
    // the same way.
    const std::string file(path);
    // Each step uses only some arguments: open takes the format, write takes the buffers and
    // count, and close takes the frame rate.
    switch (flag) {
    case export_open:
        lib().export_open(file, format);
        break;
    case export_write:
        lib().export_write(file, buffers, count);
        break;
    case export_close:
        lib().export_close(file, frame_rate);
        break;
    default:
        library::set_error(error_argument, "export_sequence");
        break;
    }
}

mil_id disp_alloc(mil_id system, mil_int, std::wstring_view, mil_int)
{
    return lib().disp_alloc(system);
}

void disp_free(mil_id display)
{
    lib().disp_free(display);
}

void disp_select(mil_id display, mil_id buffer, display_surface* surface)
{
    lib().disp_select(display, buffer, surface);
}

// Zoom and pan share disp_view; the bool picks which pair of view values x and y replace.
void disp_zoom(mil_id display, double x, double y)
{
    lib().disp_view(display, true, x, y);
}

void disp_pan(mil_id display, double x, double y)
{
    lib().disp_view(display, false, x, y);
}

} // namespace imaging
