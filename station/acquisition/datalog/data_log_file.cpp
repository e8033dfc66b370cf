/*
 * Collects records in memory and writes them out in blocks. append() fills the buffer, and
 * write_records() puts it out when a record finds it full or when close() keeps the log. A valid
 * descriptor is what marks a log as open.
 */
#include "station/acquisition/datalog/data_log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "station/core/folders/file_system.h"

namespace {

constexpr off_t record_size = sizeof(dc_record);

} // namespace

data_log_file::~data_log_file()
{
    close(false);
}

void data_log_file::open()
{
    if (fd_.valid())
        close(false);
    const std::filesystem::path folder = file_system().jpg_dir();
    if (folder.empty())
        return;
    path_ = folder / "data.log";
    // O_APPEND would send each write to the file's end, whatever the seek below chose.
    fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    if (!fd_.valid()) {
        std::fprintf(stderr, "data log: cannot open %s: %s\n", path_.c_str(), std::strerror(errno));
        return;
    }
    struct stat info
    {
    };
    // For 116 bytes, two records and a torn 20, writing starts at 96.
    const off_t length = ::fstat(fd_.get(), &info) == 0 ? info.st_size : 0;
    ::lseek(fd_.get(), length - length % record_size, SEEK_SET);
}

void data_log_file::append(const dc_record& record)
{
    if (!fd_.valid())
        return;
    // 256 records stay buffered until the 257th arrives, which first writes 256 × 48 = 12288
    // bytes.
    if (count_ == capacity) {
        write_records(capacity);
        buffer_.fill(dc_record{});
        count_ = 0;
    }
    buffer_[count_++] = record;
}

void data_log_file::close(bool discard)
{
    // Must precede the reset, since write_records() does nothing without a valid descriptor.
    if (!discard && count_ > 0)
        write_records(count_);
    fd_.reset();
    if (discard && !path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    buffer_.fill(dc_record{});
    count_ = 0;
}

void data_log_file::write_records(std::uint32_t records)
{
    if (!fd_.valid())
        return;
    const auto* bytes = reinterpret_cast<const char*>(buffer_.data());
    std::size_t left = records * sizeof(dc_record);
    // A write may take only part of the bytes; the loop resumes after them.
    while (left > 0) {
        const ssize_t n = ::write(fd_.get(), bytes, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::fprintf(stderr, "data log: write to %s failed: %s\n", path_.c_str(),
                         std::strerror(errno));
            return;
        }
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
}
