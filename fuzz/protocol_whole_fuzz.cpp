// The host protocol handler fed everything the host sent in one received chunk.
#include <cstddef>
#include <cstdint>

#include "fuzz/protocol_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0; // a chunk of 0 bytes is the end-of-connection mark, not host input
    fuzz::protocol_session session;
    session.receive(data, size);
    session.process();
    const std::string first = session.transcript();
    // Parsing the kept incomplete message again, with nothing new received, must do nothing.
    session.process();
    if (session.transcript() != first)
        fuzz::transcripts_differ("a parse without new input acted", first, session.transcript());
    return 0;
}
