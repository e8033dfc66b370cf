// The counter-timer board of this machine: ten counters, programmed and read through the board
// library's functions (pci482.h), moved by a test API or the simulated vehicle. One instance per
// process, usable during static initialisation; every operation may be called from any thread.
//
// What the programmed counters count: counter 3 the frame pulses, counter 7 the forward and
// counter 9 the backward encoder pulses. A counter counts only after a simultaneous start; with
// counter size 1 it pairs with the next counter into 32 bits, else it wraps at 16 bits.
//
// The environment variable KELVANE_BOARD=absent makes a process start with no board, so that a
// test executable can run as the station does on a machine without one.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// One call made through the board library; for all but the open, args[0] is the handle.
struct board_call
{
    std::string function;
    std::vector<std::int64_t> args;

    bool operator==(const board_call&) const = default;
};

class simulated_board
{
  public:
    static constexpr int counters = 10;
    // The one handle the board gives out.
    static constexpr std::uint32_t board_handle = 0;
    // Result of a call the board refuses.
    static constexpr int refused = 1;
    // The call log keeps the latest calls only, so that a long simulated run stays bounded.
    static constexpr std::size_t log_capacity = 1u << 16;

    static simulated_board& instance();

    simulated_board(const simulated_board&) = delete;
    simulated_board& operator=(const simulated_board&) = delete;

    // Library side (pci482.cpp).
    int open(int board, std::uint32_t* handle);
    int reset(std::uint32_t handle);
    int close(std::uint32_t handle);
    // A programming call whose values the simulation only records.
    int program(const char* function, std::uint32_t handle, int counter,
                std::vector<std::int64_t> values);
    int set_mode(std::uint32_t handle, int counter, std::uint8_t mode);
    int set_counter_size(std::uint32_t handle, int counter, std::uint8_t size);
    int start(std::uint32_t handle, std::uint16_t mask);
    int read(std::uint32_t handle, int counter, std::uint32_t* value);

    // Test side and simulated vehicle.
    // Positive: forward pulses; negative: backward pulses.
    void move_encoder(std::int32_t positions);
    void add_frame_pulses(std::uint32_t pulses);
    void set_present(bool present);
    bool is_open() const;
    // The next `times` reads of `counter` fail (counter 0: of any counter).
    void fail_reads(int counter, unsigned times);
    std::vector<board_call> calls() const;
    void clear_calls();
    // Whether calls are recorded (on at power-on); off lets a test run millions of frames.
    void set_call_log(bool on);
    // Back to the state of a freshly loaded process: closed, unprogrammed, counts zero, empty
    // call log, presence from the environment.
    void power_on();

  private:
    struct counter_state
    {
        std::uint8_t mode = 0;
        std::uint8_t size = 0;
        bool running = false;
        std::uint32_t count = 0;
        std::uint16_t latched_high = 0;
    };

    simulated_board();
    void log(const char* function, std::vector<std::int64_t> args);
    bool accepts(std::uint32_t handle, int counter) const;
    void count(int counter, std::uint32_t pulses);
    bool read_fails(int counter);
    std::uint32_t value_of(int counter);
    static bool present_from_environment();

    mutable std::mutex mutex_;
    bool present_ = true;                                // guarded by mutex_
    bool open_ = false;                                  // guarded by mutex_
    std::array<counter_state, counters + 1> counters_{}; // [1..10]; guarded by mutex_
    std::array<unsigned, counters + 1> failing_reads_{}; // [0]: any counter; guarded by mutex_
    std::deque<board_call> calls_;                       // guarded by mutex_
    bool call_log_ = true;                               // guarded by mutex_
};
