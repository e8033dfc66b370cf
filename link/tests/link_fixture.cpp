/*
 * Starts and stops the library around a test, and builds and checks numbered byte blocks. Both
 * starts write the configuration before service_init, so that channels opened later find the right
 * port.
 */
#include "link/tests/link_fixture.h"

#include <cstring>
#include <vector>

namespace peltra_test {

void LinkTest::SetUp()
{
    recorder().clear();
}

void LinkTest::TearDown()
{
    // Ends the channels before peer_ and cfg_ are destroyed; harmless when the test has already
    // closed the library.
    service_close();
}

void LinkTest::start_client()
{
    ASSERT_TRUE(peer_.listen());
    port_ = peer_.port();
    cfg_ = std::make_unique<temp_config>(temp_config::loopback(port_));
    ASSERT_TRUE(service_init(&callback_recorder::callback, false));
}

void LinkTest::start_server()
{
    port_ = free_port();
    cfg_ = std::make_unique<temp_config>(temp_config::loopback(port_));
    ASSERT_TRUE(service_init(&callback_recorder::callback, true));
}

uint32_t LinkTest::open_connected()
{
    uint32_t key = channel_open();
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_NE(key, 0u);
    EXPECT_TRUE(peer_.accept());
    EXPECT_TRUE(wait_until([&] { return is_connected(static_cast<int>(key)); }, generous));
    return key;
}

std::string numbered_block(uint32_t seq, uint32_t length)
{
    std::string b(8 + length, '\0');
    std::memcpy(b.data(), &seq, 4);
    std::memcpy(b.data() + 4, &length, 4);
    // For seq 2 and length 3 the payload is 6, 7, 8, since 2 * 131 = 262 and 262 & 0xFF = 6.
    for (uint32_t i = 0; i < length; ++i)
        b[8 + i] = static_cast<char>((seq * 131 + i) & 0xFF);
    return b;
}

bool parse_blocks(const std::string& stream, std::vector<uint32_t>& seqs)
{
    size_t pos = 0;
    while (pos < stream.size()) {
        if (stream.size() - pos < 8)
            return false;
        uint32_t seq = 0, length = 0;
        std::memcpy(&seq, stream.data() + pos, 4);
        std::memcpy(&length, stream.data() + pos + 4, 4);
        // The size is tested first, so a garbage length builds no block; the cast keeps the sum
        // from wrapping at 32 bits.
        if (stream.size() - pos < 8 + static_cast<size_t>(length) ||
            stream.compare(pos, 8 + length, numbered_block(seq, length)) != 0)
            return false;
        seqs.push_back(seq);
        pos += 8 + length;
    }
    return true;
}

} // namespace peltra_test
