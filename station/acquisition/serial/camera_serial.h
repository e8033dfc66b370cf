// The serial check of the two line-scan cameras at system start: each must answer the query
// "gcv\n" on its COM port with any bytes at all. Reads the port numbers from the configuration
// file's "COMPorts" section. User-interface thread only; one port open at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/serial/port_opener.h"

class camera_serial
{
  public:
    static constexpr std::uint32_t port_name_text = 122;
    static constexpr std::uint32_t missing_text = 123;
    static constexpr std::uint32_t missing_caption = 121;
    static constexpr std::size_t receive_buffer = 2048;

    // The data folders' configuration file and the real serial ports.
    camera_serial();
    // Tests: another configuration file and ports; the opener is borrowed.
    camera_serial(const std::filesystem::path& config, serial::port_opener& opener);
    ~camera_serial();

    camera_serial(const camera_serial&) = delete;
    camera_serial& operator=(const camera_serial&) = delete;

    // Camera 1, then camera 2 only when camera 1 answered; true when both did.
    bool check_cameras();
    // One camera: a missing port or answer shows the operator message and gives false. The
    // port stays open afterwards.
    bool check_camera(std::uint32_t number);
    // The cameras take their exposure from their own files; nothing to send.
    void set_exposure(double exposure);

    // Closes the open port, opens name and sets it up; false when it cannot be opened or set
    // up (a port that opened but refused its set-up stays open).
    bool open_port(const std::string& name);
    void close_port();
    // The text with RTS raised around it; opens name first when no port is open.
    bool send(const std::string& name, const char* text);
    // Reads and drops what is waiting, at most 2048 bytes; the count read.
    std::uint16_t receive(const std::string& name);
    // As send, and waits for the output to drain before RTS is lowered.
    bool send_and_wait(const std::string& name, const char* text);
    // Up to 10 receives 500 ms apart until one gives bytes, then receives until one gives
    // none; false when all 10 tries gave nothing.
    bool collect(const std::string& name);
    bool send_and_collect(const std::string& name, const char* text);

    std::uint32_t camera1_port() const { return camera1_port_; }
    std::uint32_t camera2_port() const { return camera2_port_; }
    bool port_open() const { return port_ != nullptr; }

  private:
    void read_ports(const std::filesystem::path& config);
    bool send_text(const std::string& name, const char* text, bool drain);
    static void report_missing(const std::string& name);

    std::unique_ptr<serial::port_opener> own_opener_;
    serial::port_opener& opener_;
    // Null while no port is open: the handle of the last open that succeeded.
    std::unique_ptr<serial::port> port_;
    std::uint32_t camera1_port_ = 0;
    std::uint32_t camera2_port_ = 0;
};
