/*
 * Runs ffprobe and ffmpeg through a shell pipe and returns what they print; both helpers only
 * build a command line and leave the running to command_output, so a failed tool shows only as
 * missing or short output.
 */
#include "platform/imaging/tests/video_probe.h"

#include <algorithm>
#include <cstdio>
#include <memory>

std::string command_output(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe)
        return out;
    char chunk[4096];
    std::size_t n = 0;
    // With an item size of 1 fread returns a byte count, so the last, partly filled chunk is kept
    // as well.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
        out.append(chunk, n);
    return out;
}

std::string probe_video_stream(const std::filesystem::path& path, const std::string& entries)
{
    return command_output(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=" + entries +
        " -of default=noprint_wrappers=1 '" + path.string() + "'");
}

std::vector<std::uint8_t> decode_picture(const std::filesystem::path& path, int n, bool palette,
                                         std::size_t bytes)
{
    const std::string out = command_output(
        "ffmpeg -v error -i '" + path.string() + "' -vf 'select=eq(n\\," + std::to_string(n) +
        ")' -frames:v 1 -f rawvideo -pix_fmt " + (palette ? "pal8" : "gray") + " -");
    // Clamped to what arrived: asking for 100 bytes when 60 came gives 60.
    return {out.begin(), out.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, out.size()))};
}
