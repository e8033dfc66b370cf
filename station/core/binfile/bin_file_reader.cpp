/*
 * Reads typed values one after another from a binary file through a buffer of its own. Each
 * operator>> asks deliver for the value's size in the file; deliver refills the buffer when it
 * holds too little and copies the bytes to element_, from which the value is taken in the
 * machine's byte order. Failures are thrown: open_failed by the constructor, end_of_data by
 * refill.
 */
#include "station/core/binfile/bin_file_reader.h"

#include <cstring>
#include <system_error>

void bin_file_reader::file_closer::operator()(std::FILE* file) const
{
    std::fclose(file);
}

// "e" opens with O_CLOEXEC. The stream's own buffer is switched off: reads go
// straight into ours.
bin_file_reader::bin_file_reader(const std::filesystem::path& path)
    : file_(std::fopen(path.c_str(), "rbe"))
{
    if (!file_)
        throw open_failed;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        throw open_failed;
    // Must come before the first read, as setvbuf is allowed only on a stream not yet used.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    unread_size_ = dword_pair(static_cast<std::uint32_t>(size),
                              static_cast<std::uint32_t>(std::uint64_t{size} >> 32));
    buffer_ = std::make_unique<unsigned char[]>(buffer_size);
}

bin_file_reader::~bin_file_reader() = default;

void bin_file_reader::deliver(std::uint32_t size)
{
    // Set before the refill, which compares it with the bytes held to decide whether the value is
    // complete.
    element_size_ = size;
    // With 10 bytes held and position 8, a 4-byte value needs 12, so the last 2 bytes are kept and
    // the rest is read in behind them.
    if (position_ + size > held_)
        refill();
    std::memcpy(element_.data(), buffer_.get() + position_, size);
    position_ += size;
}

// The unread tail moves to the front first, so a value that straddles the end
// of the buffer comes out whole.
void bin_file_reader::refill()
{
    const std::uint32_t kept = held_ > position_ ? held_ - position_ : 0;
    std::memmove(buffer_.get(), buffer_.get() + position_, kept);
    const std::size_t got = std::fread(buffer_.get() + kept, 1, buffer_size - kept, file_.get());
    const bool failed = std::ferror(file_.get()) != 0;
    held_ = kept + static_cast<std::uint32_t>(got);
    position_ = 0;
    // Only the newly read bytes are subtracted; the kept ones were counted when they were read.
    const std::uint64_t unread =
        ((std::uint64_t{unread_size_.high()} << 32) | unread_size_.low()) - got;
    unread_size_ =
        dword_pair(static_cast<std::uint32_t>(unread), static_cast<std::uint32_t>(unread >> 32));
    // A short read is no error by itself: near the end of the file it is enough that the current
    // value is whole.
    if (failed || held_ < element_size_)
        throw end_of_data;
}

template <typename T> T bin_file_reader::element_as() const
{
    T value;
    // Copied because element_ is a byte array and need not be aligned for T.
    std::memcpy(&value, element_.data(), sizeof value);
    return value;
}

bin_file_reader& bin_file_reader::operator>>(bool& value)
{
    deliver(1);
    value = element_[0] != 0;
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(unsigned int& value)
{
    deliver(4);
    value = element_as<std::uint32_t>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(char& value)
{
    deliver(1);
    value = element_as<char>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(short& value)
{
    deliver(2);
    value = element_as<std::int16_t>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(int& value)
{
    deliver(4);
    value = element_as<std::int32_t>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(double& value)
{
    deliver(8);
    value = element_as<double>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(float& value)
{
    deliver(4);
    value = element_as<float>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(long& value)
{
    // Takes 4 bytes whatever the size of long, and extends the sign: four 0xFF bytes give -1 here
    // but 4294967295 as unsigned long.
    deliver(4);
    value = element_as<std::int32_t>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(unsigned long& value)
{
    deliver(4);
    value = element_as<std::uint32_t>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(unsigned short& value)
{
    deliver(2);
    value = element_as<std::uint16_t>();
    return *this;
}

bin_file_reader& bin_file_reader::operator>>(unsigned char& value)
{
    deliver(1);
    value = element_[0];
    return *this;
}

void bin_file_reader::skip(unsigned long n)
{
    // Goes through the normal byte read, so a skip may cross refills and throws end_of_data when
    // the file ends first.
    unsigned char discarded = 0;
    for (unsigned long i = 0; i < n; ++i)
        *this >> discarded;
}
