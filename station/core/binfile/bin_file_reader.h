// Reads stream values from a disk file in the machine's own byte order through a
// buffer of 32767 bytes. One thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "station/core/binfile/dword_pair.h"
#include "streams/in_stream_interface.h"

class bin_file_reader : public in_stream_interface
{
  public:
    // Thrown as plain ints, not as the stream library's codes.
    static constexpr int open_failed = -1;
    static constexpr int end_of_data = -2;
    static constexpr std::uint32_t buffer_size = 32767;

    // Opens an existing file; throws open_failed when it cannot.
    explicit bin_file_reader(const std::filesystem::path& path);
    bin_file_reader(const bin_file_reader&) = delete;
    bin_file_reader& operator=(const bin_file_reader&) = delete;
    ~bin_file_reader() override;

    // Each read throws end_of_data when the file holds fewer bytes than the
    // value needs. A bool is true for any non-zero byte; the long types take
    // four bytes.
    bin_file_reader& operator>>(bool& value) override;
    bin_file_reader& operator>>(unsigned int& value) override;
    bin_file_reader& operator>>(char& value) override;
    bin_file_reader& operator>>(short& value) override;
    bin_file_reader& operator>>(int& value) override;
    bin_file_reader& operator>>(double& value) override;
    bin_file_reader& operator>>(float& value) override;
    bin_file_reader& operator>>(long& value) override;
    bin_file_reader& operator>>(unsigned long& value) override;
    bin_file_reader& operator>>(unsigned short& value) override;
    bin_file_reader& operator>>(unsigned char& value) override;
    // Reads and discards n bytes; throws end_of_data at the end of the file.
    void skip(unsigned long n) override;

  private:
    struct file_closer
    {
        void operator()(std::FILE* file) const;
    };

    void deliver(std::uint32_t size);
    void refill();
    template <typename T> T element_as() const;

    std::unique_ptr<std::FILE, file_closer> file_;
    // The file's size at open less the bytes read into the buffer since.
    dword_pair unread_size_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::uint32_t held_ = 0;
    std::uint32_t position_ = 0;
    std::array<unsigned char, 8> element_{};
    std::uint32_t element_size_ = 0;
};
