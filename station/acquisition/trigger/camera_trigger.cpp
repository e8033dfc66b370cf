/*
 * Programs counters 1, 2, 3, 5, 7 and 9 of a PCI482 board and reads single counters back. The
 * board is opened on first use, and the handle tells every later step whether there is a board to
 * talk to. A read does not repeat a failed first open; configure does, through reopen. Each
 * counter gets its mode, then its control settings, then its constants, and one common start
 * follows when all are programmed.
 */
#include "station/acquisition/trigger/camera_trigger.h"

#include "platform/board/pci482.h"

namespace {

// The board's own codes for the counters as the station uses them.
constexpr std::uint8_t mode_square_wave = 2;
constexpr std::uint8_t mode_event_counter = 4;
constexpr std::uint8_t mode_one_shot = 7;
constexpr std::uint32_t full_count = 0xFFFFFFFFu;
// Counters 1, 2, 3, 5, 7 and 9: bit n - 1 for counter n.
constexpr std::uint16_t start_mask = 0x157;

// The trigger period in board clocks; a zero product gives the longest period rather than a
// division by zero.
std::uint32_t period_of(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t product = a * b;
    if (product == 0)
        return 0xFFFFFFFFu;
    // The fraction is cut off: a = 10 and b = 50 give 1250000 / 500 = 2500 clocks, while a product
    // of 38400 gives 32.55, so 32.
    return static_cast<std::uint32_t>(1250000.0 / product);
}

} // namespace

camera_trigger::~camera_trigger()
{
    if (handle_ != closed)
        PCI482_Close(handle_);
}

void camera_trigger::open_on_first_use()
{
    if (first_use_done_)
        return;
    // Set before the open, so a missing board costs one attempt and not one per read.
    first_use_done_ = true;
    PCI482_Open(0, &handle_);
    if (handle_ != closed)
        PCI482_Reset(handle_);
}

void camera_trigger::reopen()
{
    // The first use already resets the board, so returning here avoids a second reset.
    if (!first_use_done_) {
        open_on_first_use();
        return;
    }
    if (handle_ == closed)
        PCI482_Open(0, &handle_);
    // Also resets a board that was open all along, so configure programs it from the reset state
    // each time.
    if (handle_ != closed)
        PCI482_Reset(handle_);
}

void camera_trigger::configure(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t period = period_of(a, b);
    reopen();
    if (handle_ == closed)
        return;
    program_frame_trigger(period, a);
    program_counter_3();
    program_encoder_counter(7);
    program_encoder_counter(9);
    PCI482_StartSimultCounters(handle_, start_mask);
}

void camera_trigger::program_frame_trigger(std::uint32_t period, std::uint32_t a)
{
    PCI482_SetCtMode(handle_, 5, mode_square_wave);
    PCI482_ConfigureCtControl(handle_, 5);
    // Equal halves make up the period: 2500 becomes 1250 and 1250. An odd period loses one clock.
    PCI482_SetCtConstantA(handle_, 5, period / 2);
    PCI482_SetCtConstantB(handle_, 5, period / 2);
    PCI482_ConfigureCtConstants(handle_, 5, 1, 1);

    PCI482_SetCtMode(handle_, 1, mode_event_counter);
    PCI482_SetCtInBPolarity(handle_, 1, 1);
    PCI482_SetCtDebounce(handle_, 1, 1);
    PCI482_ConfigureCtControl(handle_, 1);
    // The period was divided by a as well, so a periods last about 1250000 / b clocks whatever a
    // is: 10 × 2500 = 25000 for b = 50.
    PCI482_SetCtConstantA(handle_, 1, a);
    PCI482_ConfigureCtConstants(handle_, 1, 1, 0);

    PCI482_SetCtMode(handle_, 2, mode_one_shot);
    PCI482_SetCtInCPolarity(handle_, 2, 1);
    PCI482_ConfigureCtControl(handle_, 2);
    PCI482_SetCtConstantA(handle_, 2, 70);
    PCI482_SetCtConstantB(handle_, 2, 3);
    PCI482_ConfigureCtConstants(handle_, 2, 1, 1);
}

void camera_trigger::program_counter_3()
{
    open_on_first_use();
    if (handle_ == closed)
        return;
    PCI482_SetCtMode(handle_, 3, mode_event_counter);
    PCI482_SetCtInBPolarity(handle_, 3, 1);
    // Size 1 takes in counter 4 too, so that counter is not free for other use; the same holds for
    // 8 and 10 beside 7 and 9.
    PCI482_SetCtCounterSize(handle_, 3, 1);
    PCI482_ConfigureCtControl(handle_, 3);
    PCI482_SetCtConstantA(handle_, 3, full_count);
    PCI482_ConfigureCtConstants(handle_, 3, 1, 0);
}

// Counter size 1 pairs the counter with the next one; the station reads the upper half there.
void camera_trigger::program_encoder_counter(int counter)
{
    PCI482_SetCtMode(handle_, counter, mode_event_counter);
    PCI482_SetCtInAPolarity(handle_, counter, 2);
    PCI482_SetCtInBPolarity(handle_, counter, 1);
    PCI482_SetCtDebounce(handle_, counter, 1);
    PCI482_SetCtCounterSize(handle_, counter, 1);
    PCI482_ConfigureCtControl(handle_, counter);
    PCI482_SetCtConstantA(handle_, counter, full_count);
    PCI482_ConfigureCtConstants(handle_, counter, 1, 0);
}

// Index i is zero-based, so 0 to 9 mean counters 1 to 10. False is kept for a read the board
// refused; a closed board or an index from 10 up gives 0 and true.
bool camera_trigger::read_counter(std::uint32_t i, std::uint16_t& value)
{
    open_on_first_use();
    value = 0;
    if (handle_ == closed || i >= 10)
        return true;
    std::uint32_t raw = 0;
    if (PCI482_ReadCounter(handle_, static_cast<int>(i + 1), &raw, 0) != 0) {
        value = failed_read_value;
        return false;
    }
    // Keeps the low 16 bits: a raw count of 0x12345 is returned as 0x2345.
    value = static_cast<std::uint16_t>(raw);
    return true;
}

// Drops the success flag, so a failed read shows only as failed_read_value.
std::uint16_t camera_trigger::read_counter(std::uint32_t i)
{
    std::uint16_t value = 0;
    read_counter(i, value);
    return value;
}

// Ignores its arguments and leaves the board untouched; the result is 0 for any input.
int camera_trigger::set_counter_constant(std::uint8_t, std::uint8_t, std::uint32_t)
{
    return 0;
}
