// The data-log writer: buffers records 256 at a time and writes them to data.log in the
// session's JPEG folder. One process-wide instance, a locked_global; every caller holds its
// lock around each operation, so it locks nothing itself.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "platform/fd/unique_fd.h"
#include "station/acquisition/datalog/dc_record.h"

class data_log_file
{
  public:
    static constexpr std::uint32_t capacity = 256;
    static constexpr std::uint32_t buffer_bytes = capacity * sizeof(dc_record);

    data_log_file() = default;
    // An open data log gets its buffered records written and is kept.
    ~data_log_file();

    data_log_file(const data_log_file&) = delete;
    data_log_file& operator=(const data_log_file&) = delete;

    // Opens data.log in the current JPEG folder. A log still open is closed first, its
    // records written. Records are appended after the last whole record already there, so an
    // old log's records stay and a torn tail does not shift the new ones.
    void open();
    // Buffers the record, writing the full buffer first; dropped while no log is open.
    void append(const dc_record& record);
    // Writes what is buffered unless discarded, closes, and with discard deletes the file.
    void close(bool discard);

    bool is_open() const { return fd_.valid(); }
    std::uint32_t count() const { return count_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    void write_records(std::uint32_t records);

    std::filesystem::path path_;
    std::array<dc_record, capacity> buffer_{};
    std::uint32_t count_ = 0;
    fd::unique_fd fd_;
};
