/*
 * Queries cameras over a serial port and treats any received byte as an answer. The one port
 * handle is shared by all transfers: send and receive open the named port only when none is open,
 * and otherwise use the open one whatever name they are given. To switch cameras, open_port must
 * therefore be called first, as check_camera does.
 */
#include "station/acquisition/serial/camera_serial.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/serial/tty_opener.h"
#include "station/core/config/KelvaneXML.h"
#include "station/core/folders/file_system.h"
#include "station/core/texts/message_sink.h"
#include "station/core/texts/string_source.h"

namespace {

// Read interval, read total per byte and constant, write total per byte and constant: a
// camera that does not answer costs at most a few hundred milliseconds per transfer.
constexpr serial::port_timeouts camera_timeouts{50, 10, 50, 10, 50};
constexpr auto retry_pause = std::chrono::milliseconds(200);
constexpr int receive_retries = 3;
// The first try has no pause, so ten tries wait 9 × 500 ms = 4.5 s in all before collect gives up.
constexpr auto collect_pause = std::chrono::milliseconds(500);
constexpr int collect_tries = 10;

} // namespace

// opener_ refers to the object own_opener_ holds, so own_opener_ must stay declared before
// opener_: members are initialized in the order of declaration.
camera_serial::camera_serial()
    : own_opener_(std::make_unique<serial::tty_opener>()), opener_(*own_opener_)
{
    read_ports(file_system().config_path());
}

camera_serial::camera_serial(const std::filesystem::path& config, serial::port_opener& opener)
    : opener_(opener)
{
    read_ports(config);
}

camera_serial::~camera_serial()
{
    close_port();
}

void camera_serial::read_ports(const std::filesystem::path& config)
{
    KelvaneXML xml(config.string().c_str());
    xml.find_comports_section();
    camera1_port_ = static_cast<std::uint32_t>(xml.camera1_port());
    camera2_port_ = static_cast<std::uint32_t>(xml.camera2_port());
}

bool camera_serial::check_cameras()
{
    return check_camera(camera1_port_) && check_camera(camera2_port_);
}

bool camera_serial::check_camera(std::uint32_t number)
{
    const std::string name = string_source::format(port_name_text, static_cast<int>(number));
    open_port(name);
    // Tests the handle and not open_port's result, so a port that opened but refused its set-up is
    // still queried.
    if (!port_) {
        report_missing(name);
        return false;
    }
    const bool sent = send(name, "gcv\n");
    // A query that went out gets one immediate read and three retries, four looks in all; a failed
    // one gets just the three retries.
    std::uint16_t got = sent ? receive(name) : 0;
    // The retries run also after a failed send: a camera may still answer a query that the
    // port reported as incomplete.
    for (int tries = receive_retries; got == 0 && tries > 0; --tries) {
        std::this_thread::sleep_for(retry_pause);
        got = receive(name);
    }
    if (got > 0)
        return true;
    report_missing(name);
    return false;
}

void camera_serial::set_exposure(double) {}

bool camera_serial::open_port(const std::string& name)
{
    // Released before the next open, because the assignment below would drop the old handle only
    // after the opener had run, and the same port may be asked for again.
    close_port();
    port_ = opener_.open(name);
    if (!port_)
        return false;
    return port_->configure(camera_timeouts);
}

void camera_serial::close_port()
{
    port_.reset();
}

bool camera_serial::send(const std::string& name, const char* text)
{
    return send_text(name, text, false);
}

bool camera_serial::send_and_wait(const std::string& name, const char* text)
{
    return send_text(name, text, true);
}

bool camera_serial::send_text(const std::string& name, const char* text, bool drain)
{
    bool ok = port_ ? true : open_port(name);
    if (!ok)
        return false;
    port_->set_rts(true);
    const std::size_t length = std::strlen(text);
    // A short write counts as a failure, but the steps below still run, so RTS is lowered either
    // way.
    ok = port_->write(text, length) == static_cast<int>(length);
    // Without this wait RTS could fall while bytes are still on their way out.
    if (drain)
        port_->wait_transmit_empty();
    port_->set_rts(false);
    return ok;
}

std::uint16_t camera_serial::receive(const std::string& name)
{
    const bool ok = port_ ? true : open_port(name);
    if (!ok)
        return 0;
    // Asking first means that a silent line returns at once instead of waiting out the read
    // timeouts.
    const int waiting = port_->bytes_waiting();
    if (waiting <= 0)
        return 0;
    std::array<unsigned char, receive_buffer> buffer;
    // With 3000 bytes waiting, 2048 are read and the other 952 are left for the next call.
    const std::size_t want =
        std::min<std::size_t>(static_cast<std::size_t>(waiting), buffer.size());
    const int got = port_->read(buffer.data(), want);
    return got > 0 ? static_cast<std::uint16_t>(got) : 0;
}

bool camera_serial::collect(const std::string& name)
{
    for (int tries = 0; tries < collect_tries; ++tries) {
        if (tries > 0)
            std::this_thread::sleep_for(collect_pause);
        if (receive(name) > 0) {
            // The first empty receive ends the answer. With 0, 3, 2 and 0 bytes waiting in turn,
            // the second try reads 3, this loop reads 2 and then stops, and the result is true.
            while (receive(name) > 0) {
            }
            return true;
        }
    }
    return false;
}

bool camera_serial::send_and_collect(const std::string& name, const char* text)
{
    // A failed send skips the collect and its pauses.
    return send_and_wait(name, text) && collect(name);
}

void camera_serial::report_missing(const std::string& name)
{
    message_sink::report(message_sink::kind::error,
                         string_source::format(missing_text, name.c_str()),
                         string_source::get(missing_caption));
}
