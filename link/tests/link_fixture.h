// The shared start of the link library tests: a fresh receive recorder, a test peer listening
// on 127.0.0.1 and a configuration naming it, and the library initialised in the given mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "link/peltra.h"
#include "link/tests/callback_recorder.h"
#include "link/tests/temp_config.h"
#include "link/tests/test_peer.h"

namespace peltra_test {

class LinkTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Initialises the library in client mode for a peer listening on its own port.
    void start_client();
    // Initialises the library in server mode on a free port.
    void start_server();
    // Opens a client channel and waits for the peer to accept it.
    uint32_t open_connected();

    static callback_recorder& recorder() { return callback_recorder::instance(); }

    test_peer peer_;
    uint16_t port_ = 0;
    std::unique_ptr<temp_config> cfg_;
};

// A block that can be recognised in a byte stream: an 8-byte header (seq, length) and bytes
// derived from seq.
std::string numbered_block(uint32_t seq, uint32_t length);
// Splits a stream into numbered blocks; false when it holds anything but whole, valid blocks.
bool parse_blocks(const std::string& stream, std::vector<uint32_t>& seqs);

} // namespace peltra_test
