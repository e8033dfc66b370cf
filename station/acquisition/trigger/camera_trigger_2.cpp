/*
 * Sends each board operation to the process-wide camera_trigger through trigger_global::call and
 * turns samples already taken into counts. A reading goes from read_counters into the caller's
 * counter_sample, and from there through pair to the frame and encoder views, which touch no
 * board. The encoder views look up encoder_settings when they are called, not when the sample was
 * read, so one sample changes its sign if the Standard setting changes in between.
 */
#include "station/acquisition/trigger/camera_trigger_2.h"

#include "station/acquisition/trigger/camera_trigger.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/globals/locked_global.h"

namespace {

using trigger_global = locked_global<camera_trigger>;

// Two counters of a 32-bit pair, the lower counter giving the low half.
std::int32_t pair(const counter_sample& s, int low)
{
    // The halves are widened before the shift, because a uint16_t promotes to int and a high half
    // of 0x8000 or more would not fit there once shifted.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(s.values[low]) |
                                     static_cast<std::uint32_t>(s.values[low + 1]) << 16);
}

std::int32_t in_sixteenths(std::int32_t count)
{
    const std::int32_t per_sixteenth = encoder_settings::global().lines_per_sixteenth();
    // A setting of zero or less gives 0 instead of a division by zero.
    return per_sixteenth > 0 ? count / per_sixteenth : 0;
}

} // namespace

void camera_trigger_2::configure(std::uint32_t a, std::uint32_t b)
{
    trigger_global::call([&](camera_trigger& t) { t.configure(a, b); });
}

void camera_trigger_2::restart_counter3()
{
    trigger_global::call([](camera_trigger& t) { t.program_counter_3(); });
}

bool camera_trigger_2::read_counters(counter_sample& sample)
{
    bool all_read = true;
    trigger_global::call([&](camera_trigger& t) {
        // The read stands left of the && so that a refused counter does not short-circuit the
        // reads after it.
        for (std::uint32_t i = 0; i < sample.values.size(); ++i)
            all_read = t.read_counter(i, sample.values[i]) && all_read;
    });
    return all_read;
}

void camera_trigger_2::clear_sample(counter_sample& sample)
{
    // When call reports that the function was not run, the sample is cleared here without the
    // lock.
    if (!trigger_global::call([&](camera_trigger&) { sample = counter_sample{}; }))
        sample = counter_sample{};
}

void camera_trigger_2::reopen()
{
    trigger_global::call([](camera_trigger& t) { t.reopen(); });
}

std::uint16_t camera_trigger_2::read_counter(std::uint32_t i)
{
    std::uint16_t value = 0;
    trigger_global::call([&](camera_trigger& t) { value = t.read_counter(i); });
    return value;
}

std::uint32_t camera_trigger_2::read_counter_3_4()
{
    return read_counter(2) | static_cast<std::uint32_t>(read_counter(3)) << 16;
}

int camera_trigger_2::set_counter_constant(std::uint8_t counter, std::uint8_t slot,
                                           std::uint32_t value)
{
    int result = 0;
    trigger_global::call(
        [&](camera_trigger& t) { result = t.set_counter_constant(counter, slot, value); });
    return result;
}

std::int32_t camera_trigger_2::count_3_4(const counter_sample& sample) const
{
    return pair(sample, 2);
}

std::int32_t camera_trigger_2::forward_count(const counter_sample& sample) const
{
    // Index 6 is counter 7. backward_count makes the opposite choice, and the two must change
    // together, or a position would subtract a pair from itself.
    return pair(sample, encoder_settings::global().standard() ? 6 : 8);
}

std::int32_t camera_trigger_2::backward_count(const counter_sample& sample) const
{
    return pair(sample, encoder_settings::global().standard() ? 8 : 6);
}

std::int32_t camera_trigger_2::sixteenths_a(const counter_sample& sample) const
{
    return in_sixteenths(forward_count(sample));
}

std::int32_t camera_trigger_2::sixteenths_b(const counter_sample& sample) const
{
    return in_sixteenths(backward_count(sample));
}

std::int32_t camera_trigger_2::encoder_position(const counter_sample& sample,
                                                std::uint32_t* sum) const
{
    // Unsigned arithmetic lets the sum and the difference wrap where signed counts would overflow.
    const auto f = static_cast<std::uint32_t>(forward_count(sample));
    const auto b = static_cast<std::uint32_t>(backward_count(sample));
    if (sum)
        *sum = f + b;
    return static_cast<std::int32_t>(f - b);
}

std::uint64_t camera_trigger_2::count_0_2(const counter_sample& sample) const
{
    return static_cast<std::uint64_t>(sample.values[0]) |
           static_cast<std::uint64_t>(sample.values[1]) << 16 |
           static_cast<std::uint64_t>(sample.values[2]) << 32;
}

bool camera_trigger_2::forward_not_behind(const counter_sample& sample) const
{
    return forward_count(sample) >= backward_count(sample);
}
