/*
 * Forwards the board library's plain functions to the one simulated board of the process. Calls
 * whose effect the simulation keeps or answers have a method of their own there. The others go
 * through program, which records the function name and values and checks only handle and counter.
 * Nothing is stored or locked here; the board does both.
 */
#include "platform/board/pci482.h"

#include "platform/board/simulated_board.h"

namespace {

// Asked for at each call and not kept in a global, so a call made while globals are still being
// constructed finds the board built.
simulated_board& board()
{
    return simulated_board::instance();
}

} // namespace

int PCI482_Open(int board_number, std::uint32_t* handle)
{
    return board().open(board_number, handle);
}

int PCI482_Reset(std::uint32_t handle)
{
    return board().reset(handle);
}

int PCI482_Close(std::uint32_t handle)
{
    return board().close(handle);
}

int PCI482_SetCtMode(std::uint32_t handle, int counter, std::uint8_t mode)
{
    return board().set_mode(handle, counter, mode);
}

int PCI482_SetCtInAPolarity(std::uint32_t handle, int counter, std::uint8_t value)
{
    // The text becomes the function name in the call log, so it has to match the function exactly.
    return board().program("PCI482_SetCtInAPolarity", handle, counter, {value});
}

int PCI482_SetCtInBPolarity(std::uint32_t handle, int counter, std::uint8_t value)
{
    return board().program("PCI482_SetCtInBPolarity", handle, counter, {value});
}

int PCI482_SetCtInCPolarity(std::uint32_t handle, int counter, std::uint8_t value)
{
    return board().program("PCI482_SetCtInCPolarity", handle, counter, {value});
}

int PCI482_SetCtDebounce(std::uint32_t handle, int counter, std::uint8_t value)
{
    return board().program("PCI482_SetCtDebounce", handle, counter, {value});
}

int PCI482_SetCtCounterSize(std::uint32_t handle, int counter, std::uint8_t value)
{
    return board().set_counter_size(handle, counter, value);
}

int PCI482_ConfigureCtControl(std::uint32_t handle, int counter)
{
    // Has no values to add, so its log entry holds just the handle and the counter.
    return board().program("PCI482_ConfigureCtControl", handle, counter, {});
}

int PCI482_SetCtConstantA(std::uint32_t handle, int counter, std::uint32_t constant)
{
    // Recorded in full, as log values are 64 bits wide, but without effect on the counting.
    return board().program("PCI482_SetCtConstantA", handle, counter, {constant});
}

int PCI482_SetCtConstantB(std::uint32_t handle, int counter, std::uint32_t constant)
{
    return board().program("PCI482_SetCtConstantB", handle, counter, {constant});
}

int PCI482_ConfigureCtConstants(std::uint32_t handle, int counter, int load_a, int load_b)
{
    return board().program("PCI482_ConfigureCtConstants", handle, counter, {load_a, load_b});
}

int PCI482_StartSimultCounters(std::uint32_t handle, std::uint16_t mask)
{
    return board().start(handle, mask);
}

// The flags word selects read options the simulation does not have.
int PCI482_ReadCounter(std::uint32_t handle, int counter, std::uint32_t* value, int)
{
    return board().read(handle, counter, value);
}
