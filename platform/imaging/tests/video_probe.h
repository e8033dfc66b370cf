// Test support: what the standard ffprobe and ffmpeg tools read from a video file the station
// wrote, so that the files are judged by a reader other than the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Everything the shell command writes to its standard output.
std::string command_output(const std::string& command);

// The given entries of the first video stream ("codec_name,width,..."), one "name=value" line
// each, with the frames counted by decoding.
std::string probe_video_stream(const std::filesystem::path& path, const std::string& entries);

// Picture n of the file decoded as packed grey bytes, at most bytes of them. Uncompressed
// pictures are palette images over the grey ramp: decoded with palette their indexes are the
// grey values, without the rounding of a colour conversion.
std::vector<std::uint8_t> decode_picture(const std::filesystem::path& path, int n, bool palette,
                                         std::size_t bytes);
