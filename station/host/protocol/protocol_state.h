// The session side of the host link: session state, session id, time of the last traffic and
// the program's file version for the login reply. The host thread alone changes state and
// session; sending threads read the session, and the channel thread and every sender restart
// the traffic stopwatch, so each is one atomic value.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

class protocol_state
{
  public:
    enum state_value : std::uint32_t
    {
        logged_out = 0,
        logged_in = 1,
        ready = 2,
        simulating = 3,
        acquiring = 4,
        running = 5,
    };

    // Milliseconds of a monotonic clock; tests pass their own.
    using clock_fn = std::function<std::uint64_t()>;

    static constexpr std::uint64_t idle_limit_ms = 30000;

    // Session 9, state logged_out; an empty clock means the system's monotonic clock.
    explicit protocol_state(clock_fn clock = {});
    protocol_state(const protocol_state& other);
    protocol_state& operator=(const protocol_state&) = delete;
    virtual ~protocol_state();

    std::uint32_t state() const { return state_.load(); }
    void set_state(std::uint32_t s);
    std::uint16_t session() const { return session_.load(); }
    void set_session(std::uint16_t s);

    static bool is_link_message(std::uint16_t id);
    // Whether id is taken in the current state; always false in logged_out, where only a
    // login counts and the handler does not ask.
    bool is_allowed(std::uint16_t id) const;

    void restart_stopwatch();
    // Logged in (any state but logged_out) and quiet for more than 30000 ms.
    bool idle_timed_out() const;

    static std::uint16_t version_major();
    static std::uint16_t version_minor();
    static std::uint16_t version_build();

  private:
    std::uint64_t now() const;

    clock_fn clock_;
    std::atomic<std::uint16_t> session_{9};
    std::atomic<std::uint32_t> state_{logged_out};
    std::atomic<std::uint64_t> last_traffic_ms_{0};
};
