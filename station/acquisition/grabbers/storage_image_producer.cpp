/*
 * Turns a stored image's id into pixels: the registry confirms the id, the id gives the raw file's
 * path, and read_raw_pixels obtains its destination from a callback that sizes the image. A step
 * that fails returns false before the next one starts.
 */
#include "station/acquisition/grabbers/storage_image_producer.h"

#include <filesystem>

#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/imagefiles/raw_image_files.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/core/globals/process_global.h"
#include "station/core/images/mem_buf_proxy.h"

bool storage_image_producer::produce(std::uint32_t id, mem_buf_proxy* image, std::uint32_t*)
{
    const stored_frame_registry* stored = process_global<stored_frame_registry>::get();
    // The null tests come first, so contains is called only on an existing registry.
    if (image == nullptr || stored == nullptr || !stored->contains(id)) {
        return false;
    }
    std::filesystem::path path;
    if (!image_file_name::raw_path(id, path)) {
        return false;
    }
    img_file_header header;
    // The image is sized only from a header that passed the stored-image checks, and only
    // once the file has been opened.
    return read_raw_pixels(path, header, [image](std::uint32_t width, std::uint32_t height) {
        gray_view view;
        if (!image->resize({width, height})) {
            return view;
        }
        // Taken after the resize, so that the view describes the buffer as it now stands.
        view.data = image->data();
        view.pitch = static_cast<std::ptrdiff_t>(image->pitch());
        view.width = image->width();
        view.height = image->height();
        return view;
    });
}
