// Conversion of a raw image file to a read-only greyscale PNG file, turned as for JPEG.
// Nothing in the station converts to PNG; kept for inspecting stored images. Any thread.
#pragma once

#include <filesystem>

// True when the PNG was written and made read-only. On failure no partial file is left.
bool raw_to_png(const std::filesystem::path& raw_path, const std::filesystem::path& png_path);
