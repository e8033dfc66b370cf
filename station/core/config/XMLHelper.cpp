/*
 * Reads a small XML file by plain text search and writes one line by line. load keeps the whole
 * file in buffer_; the finders then look for exact "<name>" and "</name>" tags, and the getters
 * convert the text between them. section_ and value_ are cursors into that buffer, while
 * section_end_ and subsection_end_ limit how far a search may run. Reading a value moves value_
 * behind it, so values come in file order unless the cursor is set back. Writing is separate and
 * runs from open_write through the element calls to close_write.
 */
#include "station/core/config/XMLHelper.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace {

// A configuration file is a few hundred bytes; anything beyond this is not one.
constexpr long max_file_size = 16 * 1024 * 1024;
constexpr std::size_t error_text_size = 128;
constexpr std::size_t line_size = 256;
constexpr int max_depth = 7;

// Where "%ld", "%d" and "%lf" start reading: leading blanks skipped, one sign allowed.
struct number_text
{
    const char* first;
    const char* last;
    bool negative;
};

// The result points into text, which must outlive it. For "  -42" first points at the 4 and
// negative is true.
number_text skip_to_number(const std::string& text)
{
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    return {p, end, negative};
}

// Reads the leading digits and ignores what follows, so "12abc" gives 12. out is untouched on
// failure, which lets callers keep a default there.
bool parse_int32(const std::string& text, std::int32_t& out)
{
    const number_text n = skip_to_number(text);
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(n.first, n.last, magnitude);
    if (ec != std::errc() || ptr == n.first)
        return false;
    // The negative range is one larger: "-2147483648" is accepted, "2147483648" is refused.
    const std::uint64_t limit = n.negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (magnitude > limit)
        return false;
    out = n.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return true;
}

// from_chars expects a point as the decimal sign whatever the locale. It also accepts "inf" and
// "nan", hence the isfinite test.
bool parse_double(const std::string& text, double& out)
{
    const number_text n = skip_to_number(text);
    double value = 0;
    const auto [ptr, ec] = std::from_chars(n.first, n.last, value);
    if (ec != std::errc() || ptr == n.first || !std::isfinite(value))
        return false;
    out = n.negative ? -value : value;
    return true;
}

// size counts a terminating zero as well, so 128 leaves at most 127 characters; it must be at
// least 1.
std::string bounded(std::string text, std::size_t size)
{
    if (text.size() >= size)
        text.resize(size - 1);
    return text;
}

} // namespace

XMLHelper::XMLHelper(const char* root)
{
    // Without a root both tags stay empty, and load takes the whole file as the document.
    if (root) {
        root_open_ = std::string("<") + root + ">";
        root_close_ = std::string("</") + root + ">";
    }
}

XMLHelper::~XMLHelper() = default;

// Finds needle at or after from and returns its position in buffer_, or npos. The whole needle
// must lie before the nearest limit.
std::size_t XMLHelper::search(std::size_t from, const std::string& needle) const
{
    if (!loaded_ || from >= buffer_.size() || needle.empty())
        return npos;
    std::size_t limit = std::min(document_end(), buffer_.size());
    // An end that lies before from belongs to a block already left behind and no longer limits the
    // search.
    for (const std::size_t end : {section_end_, subsection_end_})
        if (end != npos && end >= from)
            limit = std::min(limit, end);
    if (from >= limit)
        return npos;
    const char* base = buffer_.data() + from;
    // The view stops at the first zero byte, so the search never enters the padding behind the
    // text.
    const std::string_view hay(base, ::strnlen(base, limit - from));
    const auto at = hay.find(needle);
    return at == hay.npos ? npos : from + at;
}

int XMLHelper::load(const char* path)
{
    // Nothing stays loaded from an earlier file, whatever happens next.
    section_.length = value_.length = value_length_ = -1;
    subsection_length_ = -1;
    section_end_ = subsection_end_ = npos;
    loaded_ = false;
    buffer_.clear();
    read_file_.reset(std::fopen(path, "rbe"));
    if (!read_file_) {
        error_ = error_open;
        error_text_ = bounded(std::string("Unable to open XML File ") + path, error_text_size);
        return error_;
    }
    struct stat info = {};
    const long size = ::fstat(::fileno(read_file_.get()), &info) == 0 ? info.st_size : 0;
    std::size_t got = 0;
    // An empty file, one over 16 MiB or a failed fstat leaves got at 0 and is reported as a read
    // error.
    if (size > 0 && size <= max_file_size) {
        // The 64 extra zero bytes keep buffer_[got] inside the buffer even when the whole file was
        // read.
        buffer_.assign(static_cast<std::size_t>(size) + 64, 0);
        got = std::fread(buffer_.data(), 1, static_cast<std::size_t>(size), read_file_.get());
    }
    if (got < 1) {
        error_ = error_read;
        error_text_ = bounded(std::string("Unable to read XML File ") + path, error_text_size);
        read_file_.reset();
        return error_;
    }
    buffer_[got] = 0;
    const std::size_t tags = root_open_.size() + root_close_.size();
    if (got < tags) {
        // Too short to hold the root tags: an empty document.
        document_ = got;
        document_length_ = 0;
    } else {
        // The root tags are taken by length, so the file must start with the opening one. With
        // root "Kelvane" the tags have 9 and 10 characters: a 100-byte file gives a document of 81
        // bytes from offset 9.
        document_ = root_open_.size();
        document_length_ = static_cast<std::int32_t>(got - tags);
        buffer_[document_end()] = 0;
    }
    loaded_ = true;
    section_ = {document_, document_length_, document_length_, npos};
    value_ = section_;
    error_ = error_none;
    read_file_.reset();
    return error_none;
}

// Makes the whole document the current section, so values are searched everywhere until a section
// is found.
void XMLHelper::rewind()
{
    if (!loaded_)
        return;
    section_ = {document_, document_length_, document_length_, npos};
    value_ = section_;
    section_end_ = subsection_end_ = npos;
    subsection_length_ = -1;
    value_length_ = -1;
}

// Pairs the opening tag with the first closing tag of that name behind it. out and out_end are set
// only when both are found, so a failed search cannot disturb the caller's cursors.
bool XMLHelper::find_block(const char* name, std::size_t from, cursor& out, std::size_t& out_end)
{
    const std::string open = std::string("<") + name + ">";
    const std::string close = std::string("</") + name + ">";
    const std::size_t at = search(from, open);
    if (at == npos)
        return false;
    const std::size_t text = at + open.size();
    const std::size_t end = search(text, close);
    if (end == npos)
        return false;
    out.start = text;
    out.length = static_cast<std::int32_t>(end - text);
    out.end_offset = out.length + static_cast<std::int32_t>(close.size());
    const std::size_t after = end + close.size();
    // npos says that no text follows the block; the finders then use their other starting point.
    out.next = after >= document_end() ? npos : after;
    out_end = end;
    return true;
}

int XMLHelper::find_section(const char* name)
{
    if (!loaded_)
        return 0;
    // The current section and subsection no longer bound anything: the search sees the whole
    // rest of the document.
    section_end_ = subsection_end_ = npos;
    // Starting behind the current section lets repeated calls walk through sections of the same
    // name.
    const std::size_t from = section_.next != npos ? section_.next : document_;
    cursor found;
    std::size_t end = npos;
    if (!find_block(name, from, found, end)) {
        // The cursors stay where they were, unbounded: the next searches run to the
        // document's end.
        return 0;
    }
    section_ = found;
    section_end_ = end;
    // next is npos here, not found.next, so that find_subsection starts inside the section instead
    // of behind it.
    value_ = {found.start, found.length, found.end_offset, npos};
    subsection_length_ = -1;
    value_length_ = -1;
    return 1;
}

void XMLHelper::enter_section()
{
    if (!loaded_)
        return;
    // Always from the section's own start: the cursor must not stay behind an earlier value,
    // whatever the order of the values and wherever the section ends.
    value_ = section_;
    // Values outside the subsection can be found again, and enter_subsection does nothing until
    // another subsection is found.
    subsection_end_ = npos;
    subsection_length_ = -1;
}

int XMLHelper::find_subsection(const char* name)
{
    if (!loaded_)
        return 0;
    subsection_end_ = npos;
    // next stays put while values are read, so a further call continues behind the current
    // subsection.
    const std::size_t from = value_.next != npos ? value_.next : value_.start;
    cursor found;
    std::size_t end = npos;
    if (!find_block(name, from, found, end))
        return 0;
    value_ = found;
    subsection_end_ = end;
    subsection_start_ = found.start;
    subsection_length_ = found.length;
    value_length_ = -1;
    return 1;
}

// Moves the value cursor back to the subsection's start but keeps its end. With a start of 100 and
// a length of 50, a cursor at 120 with 30 left returns to 100 with 50.
void XMLHelper::enter_subsection()
{
    if (!loaded_ || subsection_length_ < 0)
        return;
    const std::size_t end = value_.start + static_cast<std::size_t>(value_.length);
    value_.start = subsection_start_;
    value_.length = static_cast<std::int32_t>(end - subsection_start_);
}

// Records where the value's text lies and moves the cursor behind its closing tag; a failed search
// leaves the cursor in place. With the cursor at 100 and length 60, "<PPI>96</PPI>" at 110 has its
// text at 115, and the cursor moves to 123 with 37 left.
int XMLHelper::find_value(const char* name)
{
    if (!loaded_ || value_.length < 0)
        return 0;
    const std::string open = std::string("<") + name + ">";
    const std::string close = std::string("</") + name + ">";
    const std::size_t at = search(value_.start, open);
    if (at == npos)
        return 0;
    const std::size_t text = at + open.size();
    const std::size_t end = search(text, close);
    if (end == npos)
        return 0;
    const std::size_t cursor_end = value_.start + static_cast<std::size_t>(value_.length);
    value_start_ = text;
    value_length_ = static_cast<std::int32_t>(end - text);
    value_.start = end + close.size();
    value_.length =
        value_.start <= cursor_end ? static_cast<std::int32_t>(cursor_end - value_.start) : 0;
    return 1;
}

bool XMLHelper::value_text(const char* name, std::string& text)
{
    if (!find_value(name))
        return false;
    text.assign(buffer_.data() + value_start_, static_cast<std::size_t>(value_length_));
    return true;
}

// Returns 1 when the element exists, even if its text does not convert; out then keeps the
// caller's value.
int XMLHelper::get_long(const char* name, std::int32_t& out)
{
    std::string text;
    if (!value_text(name, text))
        return 0;
    parse_int32(text, out);
    return 1;
}

int XMLHelper::get_int(const char* name, std::int32_t& out)
{
    return get_long(name, out);
}

int XMLHelper::get_double(const char* name, double& out)
{
    std::string text;
    if (!value_text(name, text))
        return 0;
    parse_double(text, out);
    return 1;
}

// Text that is too long is cut to size - 1 characters and terminated. A missing element leaves
// buffer untouched, while a null buffer or zero size still reports whether the element exists and
// moves the cursor.
int XMLHelper::get_string(const char* name, char* buffer, std::size_t size)
{
    std::string text;
    if (!value_text(name, text))
        return 0;
    if (buffer && size > 0) {
        const std::size_t n = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return 1;
}

void XMLHelper::reset()
{
    section_ = cursor{};
    value_ = cursor{};
    section_end_ = subsection_end_ = npos;
    subsection_length_ = value_length_ = -1;
    read_file_.reset();
    buffer_.clear();
    // clear alone would keep the memory allocated.
    buffer_.shrink_to_fit();
    loaded_ = false;
}

// rename puts the new file in place of the old in one step, provided both paths are on the same
// file system. Call it after close_write, since text may wait in the stream's buffer until then.
bool XMLHelper::replace_file(const char* temp_path, const char* target_path)
{
    return std::rename(temp_path, target_path) == 0;
}

int XMLHelper::open_write(const char* path)
{
    write_file_.reset(std::fopen(path, "wbe"));
    if (!write_file_)
        return 0;
    line_ = root_open_;
    return write_line();
}

// A second call does nothing, because the first one empties write_file_.
void XMLHelper::close_write()
{
    if (!write_file_)
        return;
    line_ = root_close_;
    write_line();
    write_file_.reset();
}

void XMLHelper::set_indent(int depth)
{
    // Four blanks per level: depth 2 gives 8, and depth 9 is held at 7 and gives 28.
    indent_.assign(static_cast<std::size_t>(std::clamp(depth, 0, max_depth)) * 4, ' ');
}

int XMLHelper::format_line(const char* format, ...)
{
    char text[line_size];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length the full text needs, even when it was cut, so the test below
    // can detect a cut. The longest accepted line has 254 characters.
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A cut line would be a broken element: refuse it whole.
    if (n < 0 || static_cast<std::size_t>(n) >= line_size - 1)
        return 0;
    line_ = text;
    return write_line();
}

int XMLHelper::write_value(int depth, const char* name, std::int16_t value)
{
    set_indent(depth);
    return format_line("%s<%s>%d</%s>", indent_.c_str(), name, value, name);
}

int XMLHelper::write_value(int depth, const char* name, std::int32_t value)
{
    set_indent(depth);
    return format_line("%s<%s>%d</%s>", indent_.c_str(), name, value, name);
}

int XMLHelper::write_value(int depth, const char* name, long value)
{
    set_indent(depth);
    return format_line("%s<%s>%ld</%s>", indent_.c_str(), name, value, name);
}

// Six decimals are written, so 0.1234567 comes back as 0.123457.
int XMLHelper::write_value(int depth, const char* name, double value)
{
    set_indent(depth);
    return format_line("%s<%s>%lf</%s>", indent_.c_str(), name, value, name);
}

// The text goes out unchanged and is read back unchanged, so it must not contain the element's own
// closing tag.
int XMLHelper::write_text(int depth, const char* name, const char* text)
{
    set_indent(depth);
    return format_line("%s<%s>%s</%s>", indent_.c_str(), name, text, name);
}

int XMLHelper::write_comment(int depth, const char* text)
{
    set_indent(depth);
    return format_line("%s<!-- %s -->", indent_.c_str(), text);
}

// Open elements are not tracked; the caller gives the matching close_element the same depth and
// name.
int XMLHelper::open_element(int depth, const char* name)
{
    set_indent(depth);
    return format_line("%s<%s>", indent_.c_str(), name);
}

int XMLHelper::close_element(int depth, const char* name)
{
    set_indent(depth);
    return format_line("%s</%s>", indent_.c_str(), name);
}

// A result of 1 means that the stream took the line, which may still wait in its buffer.
int XMLHelper::write_line()
{
    if (!write_file_)
        return 0;
    const std::string text = line_ + "\n";
    return std::fwrite(text.data(), 1, text.size(), write_file_.get()) == text.size() ? 1 : 0;
}
