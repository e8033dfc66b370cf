#include "runtime/chain_tag.h"

#include "platform/os/os_log.h"

namespace {

// Shared by every chain of the process; the first chain has id 1.
std::atomic<std::uint32_t> next_chain_id{0};

} // namespace

chain_tag::chain_tag() : id_(next_chain_id.fetch_add(1) + 1) {}

chain_tag::~chain_tag() = default;

void chain_tag::release(chain_tag* tag)
{
    if (--tag->references_ != 0)
        return;
    // Runs from destructors, so an exception from the command must stop here.
    try {
        if (tag->terminal_)
            tag->terminal_->do_cmd();
    } catch (...) {
        os::log_line("chain: terminal command ended by exception");
    }
    delete tag;
}
