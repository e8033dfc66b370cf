// The host protocol handler fed the same bytes split into chunks at random places, with the
// parse run after some chunks only and, in some inputs, end-of-connection marks between them.
// Input: four bytes that choose the split, then the bytes the host sent. Whatever the split,
// the handler must send and carry out exactly what it does for the bytes in one chunk. With
// marks, exactly what it does for each connection's bytes in one chunk, a mark between them:
// every complete message of a gone connection is handled, whenever the parse reached it, and
// only its incomplete last message is dropped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/protocol_harness.h"

namespace {

// splitmix64: the split depends on the input's first bytes only, so a saved input replays.
class split_choice
{
  public:
    explicit split_choice(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

  private:
    std::uint64_t state_;
};

// The bytes of one connection: [begin, end).
struct connection_bytes
{
    std::size_t begin;
    std::size_t end;
};

// What one handler does for each connection's bytes in one chunk, a mark after each
// connection but the last.
std::string fed_whole(const std::uint8_t* stream, const std::vector<connection_bytes>& connections)
{
    fuzz::protocol_session session;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const connection_bytes& c = connections[i];
        if (c.end > c.begin)
            session.receive(stream + c.begin, c.end - c.begin);
        session.process();
        if (i + 1 < connections.size()) {
            session.receive(stream, 0);
            session.process();
        }
    }
    session.process();
    return session.transcript();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint32_t seed = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                               std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    const std::uint8_t* stream = data + 4;
    const std::size_t length = size - 4;
    static constexpr std::size_t largest_chunk[] = {1, 2, 3, 7, 16, 64, 300, 4096};
    const std::size_t largest = largest_chunk[seed & 7];
    const bool with_marks = (seed & 8) != 0;
    split_choice choice(seed);

    fuzz::protocol_session session;
    std::vector<connection_bytes> connections;
    std::size_t begin = 0;
    std::size_t at = 0;
    while (at < length) {
        const std::size_t n = std::min<std::size_t>(length - at, 1 + choice.next() % largest);
        session.receive(stream + at, n);
        at += n;
        if (with_marks && at < length && choice.next() % 8 == 0) {
            session.receive(stream, 0);
            connections.push_back({begin, at});
            begin = at;
        }
        if (choice.next() % 2 == 0)
            session.process();
    }
    session.process();
    session.process();
    connections.push_back({begin, length});

    const std::string expected = fed_whole(stream, connections);
    if (session.transcript() != expected)
        fuzz::transcripts_differ("split input handled otherwise than whole", expected,
                                 session.transcript());
    return 0;
}
