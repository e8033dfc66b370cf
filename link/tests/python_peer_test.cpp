/*
 * Sends random blocks through the library to a separate Python process and checks that the same
 * bytes come back, followed by one close mark. The process is given the byte total and prints its
 * port, which goes into the configuration before the channel opens.
 */
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "link/peltra.h"
#include "link/tests/link_fixture.h"

namespace {

using peltra_test::generous;

struct pipe_closer
{
    // pclose also waits for the process to end.
    void operator()(FILE* f) const { pclose(f); }
};

class PythonPeerTest : public peltra_test::LinkTest
{
};

// Catches framing or ordering faults that a peer written against our own socket layer could
// share with it: an independent Python server echoes blocks of every size back, then closes.
TEST_F(PythonPeerTest, EchoedStreamComesBackWholeThenCloseMark)
{
    // The fixed seed makes each run send the same blocks, of 0 to 8999 bytes.
    std::mt19937 rng(11);
    std::string sent;
    std::vector<std::string> blocks;
    while (sent.size() < 300000) {
        std::string b(rng() % 9000, '\0');
        for (char& c : b)
            c = static_cast<char>(rng());
        sent += b;
        blocks.push_back(std::move(b));
    }
    std::string command = "python3 " PYTHON_PEER " " + std::to_string(sent.size());
    std::unique_ptr<FILE, pipe_closer> peer(popen(command.c_str(), "r"));
    ASSERT_TRUE(peer);
    char line[32] = {};
    ASSERT_TRUE(std::fgets(line, sizeof(line), peer.get()));
    int port = std::stoi(line);
    ASSERT_GT(port, 0);
    cfg_ = std::make_unique<peltra_test::temp_config>(
        peltra_test::temp_config::loopback(static_cast<uint16_t>(port)));
    ASSERT_TRUE(service_init(&peltra_test::callback_recorder::callback, false));
    uint32_t key = channel_open();
    ASSERT_NE(key, 0u);
    // A channel refuses even an empty block until its thread has opened it, so this waits for that
    // without adding bytes to the stream.
    ASSERT_TRUE(peltra_test::wait_until([&] { return channel_send("", 0, key); }, generous));
    for (const std::string& b : blocks)
        ASSERT_TRUE(channel_send(b.data(), static_cast<uint32_t>(b.size()), key));
    ASSERT_TRUE(recorder().wait_for_close_marks(key, 1, generous));
    // Comparing to a bool keeps a mismatch from printing both strings of over 300000 bytes.
    EXPECT_TRUE(recorder().bytes(key) == sent);
    EXPECT_EQ(recorder().close_marks(key), 1);
}

} // namespace
