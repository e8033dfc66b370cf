// The counter-timer board library, as the camera trigger calls it. Counters are numbered 1 to
// 10; every function but PCI482_Open takes the board handle first and returns 0 on success.
// On this machine the functions drive the simulated board (simulated_board.h). Thread-safe.
#pragma once

#include <cstdint>

int PCI482_Open(int board, std::uint32_t* handle);
int PCI482_Reset(std::uint32_t handle);
int PCI482_Close(std::uint32_t handle);
int PCI482_SetCtMode(std::uint32_t handle, int counter, std::uint8_t mode);
int PCI482_SetCtInAPolarity(std::uint32_t handle, int counter, std::uint8_t value);
int PCI482_SetCtInBPolarity(std::uint32_t handle, int counter, std::uint8_t value);
int PCI482_SetCtInCPolarity(std::uint32_t handle, int counter, std::uint8_t value);
int PCI482_SetCtDebounce(std::uint32_t handle, int counter, std::uint8_t value);
int PCI482_SetCtCounterSize(std::uint32_t handle, int counter, std::uint8_t value);
int PCI482_ConfigureCtControl(std::uint32_t handle, int counter);
int PCI482_SetCtConstantA(std::uint32_t handle, int counter, std::uint32_t constant);
int PCI482_SetCtConstantB(std::uint32_t handle, int counter, std::uint32_t constant);
int PCI482_ConfigureCtConstants(std::uint32_t handle, int counter, int load_a, int load_b);
// Zeroes and starts every counter n whose bit n - 1 is set.
int PCI482_StartSimultCounters(std::uint32_t handle, std::uint16_t mask);
// The low 16 bits of a 32-bit pair latch its high half, which a read of the next counter gives.
int PCI482_ReadCounter(std::uint32_t handle, int counter, std::uint32_t* value, int flags);
