// Writes stream values to a disk file in the machine's own byte order through a
// buffer of 32767 bytes, written out before it would fill and at destruction.
// One thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "streams/out_stream_interface.h"

class bin_file_writer : public out_stream_interface
{
  public:
    // Thrown as a plain int, not as the stream library's codes, both when the
    // file cannot be created and when writing the buffer out fails.
    static constexpr int open_failed = -1;
    static constexpr int write_failed = -1;
    static constexpr std::uint32_t buffer_size = 32767;

    // Creates the file, replacing any existing one; throws open_failed.
    explicit bin_file_writer(const std::filesystem::path& path);
    bin_file_writer(const bin_file_writer&) = delete;
    bin_file_writer& operator=(const bin_file_writer&) = delete;
    // Writes what the buffer holds and closes the file. It cannot throw, so a
    // failure is reported through the debug output.
    ~bin_file_writer() override;

    // Each insertion may write the buffer out first and throws write_failed if
    // that fails; the value is then not stored. A bool is stored as 0 or 1,
    // the long types as their low four bytes.
    bin_file_writer& operator<<(bool value) override;
    bin_file_writer& operator<<(unsigned int value) override;
    bin_file_writer& operator<<(char value) override;
    bin_file_writer& operator<<(short value) override;
    bin_file_writer& operator<<(int value) override;
    bin_file_writer& operator<<(double value) override;
    bin_file_writer& operator<<(float value) override;
    bin_file_writer& operator<<(unsigned long value) override;
    bin_file_writer& operator<<(long value) override;
    bin_file_writer& operator<<(unsigned short value) override;
    bin_file_writer& operator<<(unsigned char value) override;
    // Stores n zero bytes.
    void skip(unsigned long n) override;

  private:
    struct file_closer
    {
        void operator()(std::FILE* file) const;
    };

    template <typename T> bin_file_writer& store(T value);
    void append();
    // Writes the used bytes; false (with errno) on failure, keeping the
    // unwritten tail at the buffer's start.
    bool write_out();

    std::unique_ptr<std::FILE, file_closer> file_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::uint32_t used_ = 0;
    std::array<unsigned char, 8> element_{};
    std::uint32_t element_size_ = 0;
};
