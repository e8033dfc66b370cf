// Test support for the protocol handler: a recording link, a recording acquisition target and
// builders of host messages as wire bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "station/host/binding/comm_base.h"
#include "station/host/protocol/acq_target.h"

namespace host_test {

using bytes = std::vector<std::uint8_t>;

void put16(bytes& b, std::uint16_t v);
void put32(bytes& b, std::uint32_t v);
// A host message: total length 8 + body unless given.
bytes message(std::uint16_t id, const bytes& body = {}, std::uint16_t session = 3);
bytes message_with_length(std::uint16_t total, std::uint16_t id, const bytes& body);
bytes login(std::uint16_t session);
bytes image_request_body(std::uint32_t id, std::int32_t position, std::uint16_t length,
                         std::uint16_t flags, bool long_form);
bytes utf16_body(const std::u16string& name);
bytes concat(std::initializer_list<bytes> parts);

// A link that is always up on channel 1; what becomes of the bytes sent is the subclass's.
class up_link : public comm_base
{
  public:
    void set_receiver(callback_object*) override {}
    void clear_receiver(callback_object*) override {}
    std::uint32_t channel_key() override { return 1; }
    bool is_connected() override { return true; }
    void close() override {}
    bool open() override { return true; }
};

// Counts what it is given and keeps nothing, for the benchmarks.
class counting_link : public up_link
{
  public:
    bool send(const void*, std::uint32_t length, std::uint32_t) override
    {
        sent_bytes += length;
        return true;
    }
    std::uint64_t sent_bytes = 0;
};

// Carries out nothing and accepts every position.
class null_target : public acq_target
{
  public:
    void host_reset() override {}
    void report_status(std::int32_t, std::uint32_t) override {}
    bool map_position(msg_position_sync*) override { return true; }
    void request_display(std::uint32_t) override {}
    void stop_acquisition() override {}
    void set_simulation(bool) override {}
    void request_image(image_request*, std::uint32_t, bool) override {}
    void start_acquisition(const char16_t*, bool) override {}
    void set_line_scale(float) override {}
};

// Records every send as one message; "connected" is switched by the test.
class recording_link : public up_link
{
  public:
    bool send(const void* data, std::uint32_t length, std::uint32_t key) override;
    bool is_connected() override;

    void set_connected(bool c);
    std::vector<bytes> sent();
    // Every byte sent, in order.
    bytes stream();
    void clear();

  private:
    std::mutex mutex_;
    bool connected_ = true;
    std::vector<bytes> sent_;
};

// Records every call as a short text; answers a status request through a report.
class recording_target : public acq_target
{
  public:
    void host_reset() override;
    void report_status(std::int32_t count, std::uint32_t clock) override;
    bool map_position(msg_position_sync* body) override;
    void request_display(std::uint32_t image_id) override;
    void stop_acquisition() override;
    void set_simulation(bool on) override;
    void request_image(image_request* request, std::uint32_t position, bool flag) override;
    void start_acquisition(const char16_t* name, bool run_direct) override;
    void set_line_scale(float scale) override;

    std::vector<std::string> calls();
    void clear();
    // Called with the status values to answer a status request.
    std::function<void(std::int32_t, std::uint32_t)> status_answer;
    std::u16string last_name;

  protected:
    // Where each call's text goes; a subclass may keep it elsewhere.
    virtual void record(std::string s);

  private:
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

} // namespace host_test
