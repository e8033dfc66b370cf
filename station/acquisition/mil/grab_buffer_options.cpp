/*
 * Keeps the options in process-wide atomics, so they can be read from any thread without a lock.
 */
#include "station/acquisition/mil/grab_buffer_options.h"

#include <atomic>

namespace {

std::atomic<bool> onboard_flag{false};
std::atomic<std::uint8_t> second_word{0};

} // namespace

void set_grab_buffer_options(std::uint8_t onboard, std::uint8_t second, std::uint8_t)
{
    // Any nonzero word turns the option on.
    onboard_flag.store(onboard != 0);
    second_word.store(second);
}

bool grab_buffers_onboard()
{
    return onboard_flag.load();
}
