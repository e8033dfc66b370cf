/*
 * Collects the bytes of each value in memory and passes them to the file in large blocks. An
 * insertion fixes the width of its value, store copies the bytes into element_, and append puts
 * them behind those already held, calling write_out first when room runs short. used_ counts the
 * held bytes not yet written. The destructor makes the last write-out, so the file is complete
 * only once the writer is gone.
 */
#include "station/core/binfile/bin_file_writer.h"

#include <cerrno>
#include <cstring>

#include "station/core/log/debug_print.h"

// Runs only when construction fails after the file was opened; the destructor releases the pointer
// and closes the file itself.
void bin_file_writer::file_closer::operator()(std::FILE* file) const
{
    std::fclose(file);
}

// "e" opens with O_CLOEXEC. The stream's own buffer is switched off, so a
// failing write shows at our write, not later inside fclose.
bin_file_writer::bin_file_writer(const std::filesystem::path& path)
    : file_(std::fopen(path.c_str(), "wbe"))
{
    if (!file_)
        throw open_failed;
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    buffer_ = std::make_unique<unsigned char[]>(buffer_size);
}

bin_file_writer::~bin_file_writer()
{
    if (!write_out()) {
        // Saved at once, because the calls that build the message may change errno.
        const int error = errno;
        debug_print("bin_file_writer: final write of %u bytes failed: %s\n", used_,
                    std::strerror(error));
    }
    if (std::fclose(file_.release()) != 0) {
        const int error = errno;
        debug_print("bin_file_writer: closing the file failed: %s\n", std::strerror(error));
    }
}

// fwrite may take less than it was given; the loop goes on until all is
// written or nothing more can be.
bool bin_file_writer::write_out()
{
    std::uint32_t written = 0;
    while (written < used_) {
        const std::size_t n = std::fwrite(buffer_.get() + written, 1, used_ - written, file_.get());
        if (n == 0) {
            const int error = errno;
            // With 100 bytes held and 40 written, the last 60 move to the start and used_ becomes
            // 60, so a later call goes on at the first unwritten byte.
            std::memmove(buffer_.get(), buffer_.get() + written, used_ - written);
            used_ -= written;
            errno = error;
            return false;
        }
        written += static_cast<std::uint32_t>(n);
    }
    used_ = 0;
    return true;
}

// The buffer goes out before it would fill completely.
void bin_file_writer::append()
{
    // 32763 held bytes and a 4-byte value reach 32767, so the buffer goes out first and the value
    // lands at offset 0.
    if (used_ + element_size_ >= buffer_size && !write_out())
        throw write_failed;
    std::memcpy(buffer_.get() + used_, element_.data(), element_size_);
    used_ += element_size_;
}

// T may have at most 8 bytes, the size of element_.
template <typename T> bin_file_writer& bin_file_writer::store(T value)
{
    std::memcpy(element_.data(), &value, sizeof value);
    element_size_ = sizeof value;
    append();
    return *this;
}

bin_file_writer& bin_file_writer::operator<<(bool value)
{
    return store(static_cast<unsigned char>(value ? 1 : 0));
}

bin_file_writer& bin_file_writer::operator<<(unsigned int value)
{
    return store(static_cast<std::uint32_t>(value));
}

bin_file_writer& bin_file_writer::operator<<(char value)
{
    return store(value);
}

bin_file_writer& bin_file_writer::operator<<(short value)
{
    return store(static_cast<std::int16_t>(value));
}

bin_file_writer& bin_file_writer::operator<<(int value)
{
    return store(static_cast<std::int32_t>(value));
}

bin_file_writer& bin_file_writer::operator<<(double value)
{
    return store(value);
}

bin_file_writer& bin_file_writer::operator<<(float value)
{
    return store(value);
}

bin_file_writer& bin_file_writer::operator<<(unsigned long value)
{
    return store(static_cast<std::uint32_t>(value));
}

bin_file_writer& bin_file_writer::operator<<(long value)
{
    return store(static_cast<std::int32_t>(value));
}

bin_file_writer& bin_file_writer::operator<<(unsigned short value)
{
    return store(static_cast<std::uint16_t>(value));
}

bin_file_writer& bin_file_writer::operator<<(unsigned char value)
{
    return store(value);
}

// Each zero is a normal insertion, so a failing write-out can throw midway.
void bin_file_writer::skip(unsigned long n)
{
    for (unsigned long i = 0; i < n; ++i)
        *this << static_cast<unsigned char>(0);
}
