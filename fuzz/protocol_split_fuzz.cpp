// The host protocol handler fed the same bytes split into chunks at random places, with the
// parse run after some chunks only and, in some inputs, end-of-connection marks between them.
// Input: four bytes that choose the split, then the bytes the host sent. Whatever the split,
// the handler must send and carry out exactly what it does for the bytes in one chunk; after
// a mark, exactly what a new connection does for the bytes after it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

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

// The bytes in one chunk, to a fresh handler or to one whose logged-in session was dropped
// (which answers with session 0 where a fresh one says 9).
std::string fed_whole(const std::uint8_t* data, std::size_t size, bool after_drop)
{
    fuzz::protocol_session session;
    std::size_t from = 0;
    if (after_drop) {
        static const std::uint8_t login[] = {0, 10, 0, 1, 0, 0, 0, 0x10, 0, 1};
        session.receive(login, sizeof login);
        session.process();
        session.receive(login, 0);
        session.process();
        from = session.transcript().size();
    }
    if (size > 0)
        session.receive(data, size);
    session.process();
    session.process();
    return session.transcript().substr(from);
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
    std::size_t after_mark = 0;      // first byte of the last connection
    std::size_t transcript_from = 0; // where the last connection's transcript starts
    bool mark_pending = false;       // a mark waits for the parse that consumes it
    std::size_t at = 0;
    while (at < length) {
        const std::size_t n = std::min<std::size_t>(length - at, 1 + choice.next() % largest);
        session.receive(stream + at, n);
        at += n;
        if (with_marks && at < length && choice.next() % 8 == 0) {
            session.receive(stream, 0);
            after_mark = at;
            mark_pending = true;
        }
        if (choice.next() % 2 == 0) {
            if (mark_pending)
                transcript_from = session.transcript().size();
            mark_pending = false;
            session.process();
        }
    }
    if (mark_pending)
        transcript_from = session.transcript().size();
    session.process();
    session.process();

    std::string actual = session.transcript().substr(transcript_from);
    // Ending the previous connection's session is the only thing a mark adds, besides the
    // session 0 that every dropped session leaves.
    if (after_mark > 0 && actual.starts_with("host_reset\n"))
        actual.erase(0, 11);
    const bool dropped =
        session.transcript().substr(0, transcript_from).find("host_reset\n") != std::string::npos ||
        session.transcript().size() - transcript_from != actual.size();
    const std::string expected = fed_whole(stream + after_mark, length - after_mark, dropped);
    if (actual != expected)
        fuzz::transcripts_differ("split input handled otherwise than whole", expected, actual);
    return 0;
}
