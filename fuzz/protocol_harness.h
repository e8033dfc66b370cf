// A protocol handler wired to a link and an acquisition target that only record, for the
// protocol drivers: every byte the handler sends and every command it carries out lands in one
// transcript, so two ways of feeding the same bytes can be compared. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "station/core/images/dynamic_buff_proxy.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/protocol/protocol_handler.h"
#include "station/host/protocol/tests/handler_fixture.h"

namespace fuzz {

class transcript_link : public host_test::up_link
{
  public:
    explicit transcript_link(std::string& transcript) : transcript_(transcript) {}
    bool send(const void* data, std::uint32_t length, std::uint32_t key) override;

  private:
    std::string& transcript_;
};

// The test target's record of each command, one line each, with the name started under in
// full so that no two names read alike.
class transcript_target : public host_test::recording_target
{
  public:
    explicit transcript_target(std::string& transcript) : transcript_(transcript) {}
    void start_acquisition(const char16_t* name, bool run_direct) override;

  private:
    void record(std::string s) override;
    std::string& transcript_;
};

// One logged-out handler with its recording link and target, as a fresh connection finds it.
class protocol_session
{
  public:
    protocol_session();
    protocol_session(const protocol_session&) = delete;
    protocol_session& operator=(const protocol_session&) = delete;

    // One received chunk as the link delivers it; 0 bytes is the end-of-connection mark.
    void receive(const std::uint8_t* data, std::size_t length);
    void process() { handler_.process_input(); }
    // What was sent and carried out so far.
    const std::string& transcript() const { return transcript_; }

  private:
    std::string transcript_;
    transcript_link link_{transcript_};
    transcript_target target_{transcript_};
    acq_bridge bridge_{&target_};
    protocol_handler handler_{&link_, [] { return std::uint64_t{1000}; }};
};

// The handler's chunk copies live in the byte-buffer registry, which the program declares once.
byte_buffer_registry& chunk_registry();

// Prints what differs and aborts, so the fuzzer keeps the input.
[[noreturn]] void transcripts_differ(const char* what, const std::string& expected,
                                     const std::string& actual);

} // namespace fuzz
