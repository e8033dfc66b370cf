/*
 * Builds the name and the paths of an image's files from its id. Both path makers go through name,
 * which reads the format text and hands it to format; format walks the text and gives its single
 * conversion to format_conversion, and a rejected text is replaced by the built-in format. join
 * then bounds the length. Raw file and JPEG thus differ only in folder and extension.
 */
#include "station/acquisition/imagefiles/image_file_name.h"

#include <cstdio>

#include "platform/files/bounded_path.h"
#include "station/core/folders/file_system.h"
#include "station/core/texts/string_source.h"

namespace {

constexpr std::size_t max_width = 32;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Formats the conversion whose flags begin at `at`, just after its '%', and moves `at` past it.
bool format_conversion(std::string_view format, std::size_t& at, std::uint32_t id, std::string& out)
{
    std::string conversion = "%";
    while (at < format.size() && (format[at] == '0' || format[at] == '-'))
        conversion += format[at++];
    std::size_t width = 0;
    while (at < format.size() && is_digit(format[at])) {
        width = width * 10 + static_cast<std::size_t>(format[at] - '0');
        // Checked at each digit, so a long run of digits cannot overflow width: for "%99u" the
        // second 9 makes 99 and fails.
        if (width > max_width)
            return false;
        conversion += format[at++];
    }
    if (at >= format.size())
        return false;
    if (format[at++] != 'u')
        return false;
    conversion += 'u';
    // Wide enough for a padded width of 32 or the 10 digits of the largest id, with the
    // terminating null.
    char text[max_width + 16];
    const int length = std::snprintf(text, sizeof text, conversion.c_str(), id);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof text)
        return false;
    out.append(text, static_cast<std::size_t>(length));
    return true;
}

bool is_plain_file_name(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // be taken for a control character.
    for (const char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// The language texts' name format of the image files.
constexpr std::uint32_t name_format_text = 126;

} // namespace

bool image_file_name::format(std::string_view name_format, std::uint32_t id, std::string& name)
{
    std::string out;
    int conversions = 0;
    for (std::size_t at = 0; at < name_format.size();) {
        const char c = name_format[at++];
        if (c != '%') {
            out += c;
        } else if (at < name_format.size() && name_format[at] == '%') {
            out += '%';
            ++at;
        } else if (++conversions > 1 || !format_conversion(name_format, at, id, out)) {
            return false;
        }
    }
    // name is written only after both checks pass, so a failure leaves the caller's text alone.
    // "A%%_%03u" with id 7 gives "A%_007".
    if (conversions != 1 || !is_plain_file_name(out))
        return false;
    name = std::move(out);
    return true;
}

bool image_file_name::join(const std::filesystem::path& folder, std::string_view name,
                           std::string_view extension, std::filesystem::path& path)
{
    std::string file(name);
    file += '.';
    file += extension;
    return files::bounded_join(folder, file, path);
}

std::string image_file_name::name(std::string_view name_format, std::uint32_t id)
{
    std::string made;
    if (!format(name_format, id, made))
        format(builtin_format, id, made);
    return made;
}

std::string image_file_name::name(std::uint32_t id)
{
    return name(string_source::get(name_format_text), id);
}

bool image_file_name::raw_path(std::uint32_t id, std::filesystem::path& path)
{
    return join(file_system().img_dir(), name(id), "img", path);
}

bool image_file_name::jpeg_path(std::uint32_t id, std::filesystem::path& path)
{
    return join(file_system().jpg_dir(), name(id), "jpg", path);
}
