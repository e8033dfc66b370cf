/*
 * Simulates a counter board in memory behind one mutex. The public operations on the instance take
 * mutex_ and then call the private helpers, which do not lock and need it held, as the mutex is
 * not recursive. Library calls are logged before they are checked, so refused ones appear in the
 * log too. Counters move only once the board has been opened and they have been started; pulses
 * then come in through move_encoder and add_frame_pulses, and read returns them in 16-bit halves.
 */
#include "platform/board/simulated_board.h"

#include <cstdlib>
#include <cstring>

simulated_board& simulated_board::instance()
{
    // Built on first use, so that globals may reach it while the program loads, and never
    // destroyed, so that a global's destructor may still close it at exit.
    static simulated_board* const board = new simulated_board;
    return *board;
}

simulated_board::simulated_board() : present_(present_from_environment()) {}

bool simulated_board::present_from_environment()
{
    const char* setting = std::getenv("KELVANE_BOARD");
    // Only the exact text counts; an unset variable or different text leaves the board present.
    return !(setting && std::strcmp(setting, "absent") == 0);
}

void simulated_board::log(const char* function, std::vector<std::int64_t> args)
{
    if (!call_log_)
        return;
    if (calls_.size() == log_capacity)
        calls_.pop_front();
    calls_.push_back({function, std::move(args)});
}

bool simulated_board::accepts(std::uint32_t handle, int counter) const
{
    // The handle given out is 0, which a zeroed variable matches too, so open_ is what tells an
    // open board from a closed one.
    return open_ && handle == board_handle && counter >= 1 && counter <= counters;
}

int simulated_board::open(int board, std::uint32_t* handle)
{
    std::lock_guard lock(mutex_);
    log("PCI482_Open", {board});
    if (!present_ || board != 0 || !handle)
        return refused;
    open_ = true;
    *handle = board_handle;
    return 0;
}

int simulated_board::reset(std::uint32_t handle)
{
    std::lock_guard lock(mutex_);
    log("PCI482_Reset", {handle});
    if (!open_ || handle != board_handle)
        return refused;
    // Clears mode, size and running as well, so counters must be sized and started again; planned
    // read failures stay.
    counters_ = {};
    return 0;
}

int simulated_board::close(std::uint32_t handle)
{
    std::lock_guard lock(mutex_);
    log("PCI482_Close", {handle});
    if (!open_ || handle != board_handle)
        return refused;
    // The counters keep their state and go on counting; reset or power_on clears them.
    open_ = false;
    return 0;
}

int simulated_board::program(const char* function, std::uint32_t handle, int counter,
                             std::vector<std::int64_t> values)
{
    std::lock_guard lock(mutex_);
    // Puts handle and counter in front, as in the other entries: constant 500 for counter 3 is
    // logged as 0, 3, 500.
    values.insert(values.begin(), {handle, counter});
    log(function, std::move(values));
    return accepts(handle, counter) ? 0 : refused;
}

int simulated_board::set_mode(std::uint32_t handle, int counter, std::uint8_t mode)
{
    std::lock_guard lock(mutex_);
    log("PCI482_SetCtMode", {handle, counter, mode});
    if (!accepts(handle, counter))
        return refused;
    counters_[counter].mode = mode;
    return 0;
}

int simulated_board::set_counter_size(std::uint32_t handle, int counter, std::uint8_t size)
{
    std::lock_guard lock(mutex_);
    log("PCI482_SetCtCounterSize", {handle, counter, size});
    if (!accepts(handle, counter))
        return refused;
    counters_[counter].size = size;
    return 0;
}

int simulated_board::start(std::uint32_t handle, std::uint16_t mask)
{
    std::lock_guard lock(mutex_);
    log("PCI482_StartSimultCounters", {handle, mask});
    if (!open_ || handle != board_handle)
        return refused;
    for (int n = 1; n <= counters; ++n) {
        // Mask 0x0044 has bits 2 and 6 set and starts counters 3 and 7; bits 10 to 15 match no
        // counter.
        if (mask & (1u << (n - 1))) {
            counters_[n].running = true;
            counters_[n].count = 0;
            counters_[n].latched_high = 0;
            // The high half of a pair is latched in the next counter; left alone, it would give
            // the old value if read before the low half.
            if (n < counters)
                counters_[n + 1].latched_high = 0;
        }
    }
    return 0;
}

int simulated_board::read(std::uint32_t handle, int counter, std::uint32_t* value)
{
    std::lock_guard lock(mutex_);
    log("PCI482_ReadCounter", {handle, counter});
    // read_fails is tested last, so a call refused for its handle, counter or null pointer uses up
    // no planned failure, and the index is known to be in range.
    if (!accepts(handle, counter) || !value || read_fails(counter))
        return refused;
    *value = value_of(counter);
    return 0;
}

bool simulated_board::read_fails(int counter)
{
    // The counter's own allowance goes first, and a read uses up one failure: with 2 set for
    // counter 7 and 1 for any counter, the next three reads of 7 fail.
    for (unsigned* left : {&failing_reads_[counter], &failing_reads_[0]}) {
        if (*left != 0) {
            --*left;
            return true;
        }
    }
    return false;
}

std::uint32_t simulated_board::value_of(int counter)
{
    const counter_state& c = counters_[counter];
    // A counter that follows one of size 1 acts as its high half whatever its own size, and
    // returns the latch, not its own count.
    const bool high_half = counter > 1 && counters_[counter - 1].size == 1;
    if (high_half)
        return c.latched_high;
    // With 0x00012345 in counter 7, this latches 1 for counter 8 and 0x2345 is returned. The
    // halves then belong together even if pulses arrive between the two reads, provided the low
    // one is read first.
    if (c.size == 1 && counter < counters)
        counters_[counter + 1].latched_high = static_cast<std::uint16_t>(c.count >> 16);
    return c.count & 0xFFFFu;
}

void simulated_board::count(int counter, std::uint32_t pulses)
{
    counter_state& c = counters_[counter];
    if (!c.running)
        return;
    c.count += pulses;
    // Wraps at 16 bits: 0xFFFF plus 2 pulses leaves 1.
    if (c.size != 1)
        c.count &= 0xFFFFu;
}

void simulated_board::move_encoder(std::int32_t positions)
{
    std::lock_guard lock(mutex_);
    // Negating after the conversion to unsigned avoids signed overflow: -3 gives 3, and the lowest
    // 32-bit value gives 2147483648.
    const auto magnitude = positions < 0 ? 0u - static_cast<std::uint32_t>(positions)
                                         : static_cast<std::uint32_t>(positions);
    count(positions < 0 ? 9 : 7, magnitude);
}

void simulated_board::add_frame_pulses(std::uint32_t pulses)
{
    std::lock_guard lock(mutex_);
    count(3, pulses);
}

void simulated_board::set_present(bool present)
{
    std::lock_guard lock(mutex_);
    present_ = present;
    // Removing the board also closes it, so after it comes back it must be opened again.
    if (!present)
        open_ = false;
}

bool simulated_board::is_open() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

void simulated_board::fail_reads(int counter, unsigned times)
{
    std::lock_guard lock(mutex_);
    // Replaces what was left of an earlier request, so 0 times cancels it; a counter out of range
    // is ignored.
    if (counter >= 0 && counter <= counters)
        failing_reads_[counter] = times;
}

std::vector<board_call> simulated_board::calls() const
{
    std::lock_guard lock(mutex_);
    // A copy made under the lock, which later calls do not change.
    return {calls_.begin(), calls_.end()};
}

void simulated_board::clear_calls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void simulated_board::set_call_log(bool on)
{
    std::lock_guard lock(mutex_);
    call_log_ = on;
}

void simulated_board::power_on()
{
    std::lock_guard lock(mutex_);
    present_ = present_from_environment();
    open_ = false;
    counters_ = {};
    failing_reads_ = {};
    calls_.clear();
    call_log_ = true;
}
