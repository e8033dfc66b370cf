// A minimal reader and writer of the station's small XML-like files. The reader loads the
// whole file, treats the text between a start tag and its end tag as a section, and finds
// values in the current section by plain text search; it knows no attributes, entities or
// nesting rules, so a malformed file gives the values a plain search finds in it. One object
// per use, on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class XMLHelper
{
  public:
    static constexpr int error_none = 0;
    static constexpr int error_open = 2;
    static constexpr int error_read = 6;

    // root: the root element's name ("Kelvane"); null for none.
    explicit XMLHelper(const char* root = nullptr);
    virtual ~XMLHelper();

    XMLHelper(const XMLHelper&) = delete;
    XMLHelper& operator=(const XMLHelper&) = delete;

    // Reads the whole file; the file must begin and end with the root tags exactly. A file
    // shorter than the two tags is an empty document. Gives 0, 2 (cannot open) or 6 (no byte
    // read, or too large for a configuration file).
    int load(const char* path);
    // Both cursors back to the whole document.
    void rewind();
    // The next section of the name, after the current one (the first after a rewind). 1 or 0.
    int find_section(const char* name);
    // Value searches restart at the current section's start (the document's, when no section
    // was found since the last rewind).
    void enter_section();
    // The same one level down: a section inside the current section.
    int find_subsection(const char* name);
    void enter_subsection();
    // The next value of the name from the value cursor; 1 or 0.
    int find_value(const char* name);
    int value_exists(const char* name) { return find_value(name); }

    // 1 when the value was found, also when its text does not convert (out is then
    // unchanged); 0, out unchanged, when it was not. Numbers out of the 32-bit range, and
    // doubles that are not finite, do not convert.
    int get_long(const char* name, std::int32_t& out);
    int get_int(const char* name, std::int32_t& out);
    int get_double(const char* name, double& out);
    // The raw text, cut to fit size bytes with its terminator.
    int get_string(const char* name, char* buffer, std::size_t size);

    bool is_open() const { return read_file_ != nullptr; }
    // Clears both cursors, closes the read file and frees the document.
    void reset();
    // Moves the temporary file over the target in one step; true on success.
    static bool replace_file(const char* temp_path, const char* target_path);

    // Writer. open_write replaces any open write file and writes the root start tag line; 0
    // when the file cannot be opened or the line not written.
    int open_write(const char* path);
    // Writes the root end tag line and closes.
    void close_write();
    bool is_write_open() const { return write_file_ != nullptr; }
    // One line each, indented four blanks per depth (at most seven levels). 1 when the whole
    // line was written; 0 without an open file or when the line would not fit 255 characters.
    int write_value(int depth, const char* name, std::int16_t value);
    int write_value(int depth, const char* name, std::int32_t value);
    int write_value(int depth, const char* name, long value);
    int write_value(int depth, const char* name, double value);
    int write_text(int depth, const char* name, const char* text);
    int write_comment(int depth, const char* text);
    int open_element(int depth, const char* name);
    int close_element(int depth, const char* name);
    void set_indent(int depth);
    // Appends a line feed (no carriage return) to the line and writes it.
    int write_line();

    std::uint16_t error() const { return error_; }
    const std::string& error_text() const { return error_text_; }

  private:
    struct file_closer
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    using file_ptr = std::unique_ptr<std::FILE, file_closer>;

    // A stretch of the document: where value searches start and how far its text runs.
    struct cursor
    {
        std::size_t start = 0;
        std::int32_t length = -1;
        std::int32_t end_offset = 0;
        std::size_t next = npos;
    };

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // First place of needle from from, up to the first end that bounds a search there: a
    // zero byte of the file, the document's end, or the end of the current section or
    // subsection. npos when absent. The bounds are kept as positions and the document is
    // never written, so no sequence of reads can change what a later read finds.
    std::size_t search(std::size_t from, const std::string& needle) const;
    std::size_t document_end() const
    {
        return document_ + static_cast<std::size_t>(document_length_);
    }
    // Finds <name>...</name> from from; sets the cursor, out_end to the end tag's position.
    bool find_block(const char* name, std::size_t from, cursor& out, std::size_t& out_end);
    bool value_text(const char* name, std::string& text);
    // Formats the line (after set_indent) and writes it.
    int format_line(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::vector<char> buffer_;
    bool loaded_ = false;
    std::size_t document_ = 0;
    std::int32_t document_length_ = 0;
    cursor section_;
    cursor value_;
    // Where searches stop inside the section and the subsection last found; npos while none
    // bounds them (none found since the last rewind, or taken back by a later search).
    std::size_t section_end_ = npos;
    std::size_t subsection_end_ = npos;
    std::size_t subsection_start_ = 0;
    std::int32_t subsection_length_ = -1;
    std::size_t value_start_ = 0;
    std::int32_t value_length_ = -1;
    file_ptr read_file_;
    file_ptr write_file_;
    std::uint16_t error_ = 0;
    std::string error_text_;
    std::string root_open_;
    std::string root_close_;
    std::string line_;
    std::string indent_;
};
