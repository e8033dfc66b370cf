/*
 * Finds the peer's IPv4 address and port in a small text file and keeps the outcome for later
 * callers. On the first call read_link_config goes through read_once, which picks the path, loads
 * the text and hands it to parse_link_config; later calls copy the kept values or report the kept
 * failure without touching the file. All of this lives in one config_state behind its lock. A path
 * override counts only if it is set before that first read or is followed by forget_link_config.
 */
#include "link/link_config.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/net/process_support.h"

namespace peltra {

namespace {

constexpr size_t max_path = 260;
constexpr uint32_t max_port = 65535;
constexpr char file_name[] = "ethernet_link.cfg";

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Splits text into tokens, skipping whitespace and the comments that start where a token would.
class token_reader
{
  public:
    explicit token_reader(std::string_view text) : text_(text) {}

    std::optional<std::string_view> next()
    {
        for (;;) {
            while (pos_ < text_.size() && is_space(text_[pos_]))
                ++pos_;
            if (pos_ >= text_.size())
                return std::nullopt;
            if (text_[pos_] != ';')
                break;
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        }
        size_t start = pos_;
        while (pos_ < text_.size() && !is_space(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

  private:
    std::string_view text_;
    size_t pos_ = 0;
};

// The value of the token's leading digits; nullopt as soon as it passes 65535.
std::optional<uint16_t> port_value(std::string_view token)
{
    if (token.empty() || !is_digit(token[0]))
        return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < token.size() && is_digit(token[i]); ++i) {
        value = value * 10 + static_cast<uint32_t>(token[i] - '0');
        // Checked after each digit, so value never exceeds 655359 and cannot overflow. "70000"
        // fails at its fifth digit; "80x" stops at the x and gives 80.
        if (value > max_port)
            return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

struct config_state
{
    std::mutex lock;
    bool read = false;         // guarded by lock
    bool failed = false;       // guarded by lock
    link_config_values values; // guarded by lock
    std::string path_override; // guarded by lock
};

config_state& state()
{
    static config_state s;
    return s;
}

std::optional<std::string> config_path(const config_state& s)
{
    if (!s.path_override.empty())
        return s.path_override;
    return link_config_path_for(net::program_path());
}

bool read_file(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void read_once(config_state& s)
{
    // Set before the steps that can fail, so an unreadable file or a bad port is remembered too
    // and not tried again on each call.
    s.read = true;
    std::optional<std::string> path = config_path(s);
    std::string text;
    if (!path || !read_file(*path, text)) {
        s.failed = true;
        return;
    }
    std::optional<link_config_values> values = parse_link_config(text);
    if (!values) {
        s.failed = true;
        return;
    }
    s.values = *values;
}

} // namespace

std::optional<link_config_values> parse_link_config(std::string_view text)
{
    link_config_values values;
    token_reader tokens(text);
    std::optional<std::string_view> token = tokens.next();
    // Words before the address are skipped. A token holds at least one character, so index 0
    // exists.
    while (token && !is_digit((*token)[0]))
        token = tokens.next();
    if (!token)
        return values;
    values.address = net::parse_ipv4(*token).value_or(0);
    token = tokens.next();
    if (!token)
        return values;
    std::optional<uint16_t> port = port_value(*token);
    if (!port)
        return std::nullopt;
    values.port = *port;
    return values;
}

std::optional<std::string> link_config_path_for(std::string_view program)
{
    if (program.empty() || program.size() >= max_path)
        return std::nullopt;
    size_t slash = program.rfind('/');
    // "/opt/app/run" keeps its first 9 characters, giving "/opt/app/ethernet_link.cfg". Without a
    // slash the name is relative to the working directory.
    std::string path(program.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
    path += file_name;
    // The 17-character file name can be longer than the program's own: a 250-character path ending
    // in a 3-character name becomes 264.
    if (path.size() >= max_path)
        return std::nullopt;
    return path;
}

bool read_link_config(net::socket_address& out)
{
    config_state& s = state();
    std::lock_guard guard(s.lock);
    // The lock is held during the read, so threads that arrive together share one result.
    if (!s.read)
        read_once(s);
    if (s.failed)
        return false;
    out.address = s.values.address;
    out.port = net::host_to_net16(s.values.port);
    return true;
}

void set_link_config_path(std::string path)
{
    config_state& s = state();
    std::lock_guard guard(s.lock);
    s.path_override = std::move(path);
}

void forget_link_config()
{
    config_state& s = state();
    std::lock_guard guard(s.lock);
    s.read = false;
    s.failed = false;
    // path_override stays, so the next read uses it again.
    s.values = link_config_values{};
}

} // namespace peltra
