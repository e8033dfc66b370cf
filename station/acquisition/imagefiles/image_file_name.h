// Names and paths of the files stored for an image request: the raw file under the session's
// img folder and its JPEG copy under the jpg folder share one name, made from the name format
// (string 126 of the language texts) and the request id. The request path writes under this
// name and every reader finds the file by it. Stateless; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class image_file_name
{
  public:
    // Formats the file name (without extension) for id. The format comes from the language
    // texts and is checked, not trusted: it must hold exactly one unsigned conversion (%u, with
    // optional '0' or '-' flags and a width of at most 32), and the result must be a plain file
    // name (not empty, not "." or "..", no separator, no control character). False otherwise.
    static bool format(std::string_view name_format, std::uint32_t id, std::string& name);

    // The name for id from name_format, or from the built-in format when name_format fails
    // the checks of format, so that a bad text never stops images from being stored.
    static std::string name(std::string_view name_format, std::uint32_t id);
    // The station's name for id: the name format is string 126 of the language texts
    // (string_source), else the built-in one.
    static std::string name(std::uint32_t id);

    // The raw file of id in the current img session folder, and its JPEG copy in the current
    // jpg session folder. False when the path would be too long.
    static bool raw_path(std::uint32_t id, std::filesystem::path& path);
    static bool jpeg_path(std::uint32_t id, std::filesystem::path& path);

    // folder, then name with "." and extension, as a path of at most 259 wide characters (the
    // station's path limit); false, leaving path unchanged, when it would be longer.
    static bool join(const std::filesystem::path& folder, std::string_view name,
                     std::string_view extension, std::filesystem::path& path);

    // The name format of the language texts, for when none is installed or it fails the checks.
    static constexpr std::string_view builtin_format = "Image_%08u";
};
