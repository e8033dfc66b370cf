// The counter-timer board that triggers the cameras and counts the encoder. One process-wide
// object behind a lock (locked_global); reached only through the camera_trigger_2 facade, which
// holds the lock for each call.
#pragma once

#include <cstdint>

class camera_trigger
{
  public:
    static constexpr std::uint32_t closed = 0xFFFFFFFFu;
    // A counter read the board refuses reads as this value.
    static constexpr std::uint16_t failed_read_value = 3;

    // Touches no board: the program is built before its single-instance check, and a second
    // instance must not reset the board the first is using. The first operation opens and
    // resets the board.
    camera_trigger() = default;
    // Closes the board when it is open.
    virtual ~camera_trigger();

    camera_trigger(const camera_trigger&) = delete;
    camera_trigger& operator=(const camera_trigger&) = delete;

    // Reopens (or resets) the board, programs the trigger generator (period 1,250,000 / (a * b)
    // board clocks, a lines per frame), the frame counter and both encoder counters, and starts
    // them. Nothing is programmed while the board stays closed.
    void configure(std::uint32_t a, std::uint32_t b);
    // Reprograms the frame counter alone, without starting it.
    void program_counter_3();
    // Resets an open board, or tries to open and reset a closed one.
    void reopen();
    // The low 16 bits of counter i + 1; 0 when the board is closed or i >= 10. A read the board
    // refuses gives failed_read_value and false, so that no position is made from it.
    bool read_counter(std::uint32_t i, std::uint16_t& value);
    std::uint16_t read_counter(std::uint32_t i);
    // Takes a counter, a constant's slot and a value but programs nothing: it touches no board
    // (a closed board is not opened) and gives 0. Nothing in the station calls it.
    int set_counter_constant(std::uint8_t counter, std::uint8_t slot, std::uint32_t value);
    bool is_open() const { return handle_ != closed; }

  private:
    void open_on_first_use();
    void program_frame_trigger(std::uint32_t period, std::uint32_t a);
    void program_encoder_counter(int counter);

    bool first_use_done_ = false;
    std::uint32_t handle_ = closed;
};
