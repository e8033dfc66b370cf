// Reading stored raw image files, turning images by a quarter and writing them as greyscale
// JPEG files. Stateless; any thread may call, each call works on its own files and images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "station/acquisition/imagefiles/gray_view.h"

class mem_2D_buf;
struct img_file_header;

// Reads a raw image file into image, sized from its header, and gives its side byte. False when
// the file is missing or locked, shorter than its header, declares a size other than a stored
// image's (512 wide, 1 to 65,500 lines) or cannot be read; a file shorter than its header
// claims gives true with the missing pixels 0.
bool read_raw_frame(const std::filesystem::path& path, mem_2D_buf& image, std::uint8_t& side);

// Sizes target to {source height, source width} and turns source into it: source row r,
// column c goes to target row c, column r, or column height - 1 - r with mirror (a quarter
// turn). The station stores lines as rows and shows them as columns, so it uses the plain form.
void transpose_image(const mem_2D_buf& source, mem_2D_buf& target, bool mirror);

// Writes image as a baseline greyscale JPEG, quality 75. 0 when written; -1 when the file
// cannot be created or the encoder fails (a full disk, an image the encoder refuses); a failed
// write leaves no file.
int write_jpeg_gray(const std::filesystem::path& path, const mem_2D_buf& image);

// The JPEG copy of a stored image: the raw file turned so that its lines become the JPEG's
// columns. True when the JPEG was written; when false no JPEG file is left.
bool convert_raw_to_jpeg(const std::filesystem::path& raw_path,
                         const std::filesystem::path& jpeg_path);

// The functions below work on borrowed pixels, for readers that keep their images in other
// containers (the shared image handles of the display path).

// Sizes the caller's image to width x height with packed rows (pitch = width), cleared to 0,
// and answers a view of it; a view without data means the image could not be made.
using raw_image_sizer = std::function<gray_view(std::uint32_t width, std::uint32_t height)>;

// Reads a raw image file: its header into header, its pixels into the image that sizer makes.
// False when the file cannot be opened, is shorter than its header, declares a size outside the
// stored-image limits, or cannot be read. A file shorter than its header claims still gives
// true: the missing pixels stay 0.
bool read_raw_pixels(const std::filesystem::path& path, img_file_header& header,
                     const raw_image_sizer& sizer);

// Turns source into target, which the caller has sized to source height x source width:
// source row r, column c goes to target row c, column r (column height - 1 - r with mirror).
void transpose_pixels(const gray_view& source, const gray_view& target, bool mirror);

// Writes the image as a baseline greyscale JPEG at quality 75. 0 when written; -1 when the
// file cannot be created or the encoder fails, in which case no partial file is left behind.
int write_jpeg_pixels(const std::filesystem::path& path, const gray_view& image);
