// Test support: scratch folders, raw image files made to order, and decoding of the files the
// station writes with the standard libraries and the standard `file` tool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/tests/scoped_test_folder.h"
#include "station/acquisition/imagefiles/img_file_header.h"

// A fresh folder below the temporary folder, removed with everything in it at destruction.
class scratch_folder : public scoped_test_folder
{
  public:
    scratch_folder() : scoped_test_folder("kelvane_imagefiles") {}

    std::filesystem::path operator/(const std::string& name) const { return path() / name; }
};

struct decoded_image
{
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 0;
    bool progressive = false;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(std::uint32_t row, std::uint32_t column) const
    {
        return pixels[std::size_t{row} * width + column];
    }
};

// Pixels of a raw image whose value depends on row and column, with enough structure that a
// wrongly turned image cannot match it.
std::vector<std::uint8_t> patterned_pixels(std::uint32_t width, std::uint32_t height);

// Writes header and then exactly the given pixel bytes (fewer than the header claims if asked).
void write_raw_file(const std::filesystem::path& path, const img_file_header& header,
                    const std::vector<std::uint8_t>& pixels);

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

decoded_image decode_jpeg(const std::filesystem::path& path);
decoded_image decode_png(const std::filesystem::path& path);

// What `file -b` says about the file.
std::string file_tool_says(const std::filesystem::path& path);

// Judged by `file` and libjpeg: the file is a baseline greyscale JPEG of width x height.
// decoded receives its pixels; a file that does not decode at that size is a fatal failure.
void check_baseline_greyscale_jpeg(const std::filesystem::path& path, std::uint32_t width,
                                   std::uint32_t height, decoded_image& decoded);
