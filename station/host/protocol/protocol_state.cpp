/*
 * Keeps the session values of the host link and answers two questions from them: whether a message
 * id is taken now, and whether the line has been quiet too long. An id is checked first against
 * the link messages, then against the list of the current state. Quiet time is the distance from
 * the last stopwatch restart to the clock, and construction makes the first start.
 */
#include "station/host/protocol/protocol_state.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>

#include "station/host/protocol/host_messages.h"

namespace {

// The program's file version, compiled in from the project version; the defaults stand when
// the build gives none.
struct file_version
{
    std::uint16_t major = 1;
    std::uint16_t minor = 0;
    std::uint16_t build = 4;
};

file_version read_file_version()
{
    file_version v;
#if defined(KELVANE_VERSION_MAJOR) && defined(KELVANE_VERSION_MINOR) &&                            \
    defined(KELVANE_VERSION_BUILD)
    v.major = KELVANE_VERSION_MAJOR;
    v.minor = KELVANE_VERSION_MINOR;
    v.build = KELVANE_VERSION_BUILD;
#endif
    return v;
}

// Read once per process, on the first construction.
const file_version& the_file_version()
{
    static const file_version version = read_file_version();
    return version;
}

bool contains(std::initializer_list<std::uint16_t> ids, std::uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::uint64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

protocol_state::protocol_state(clock_fn clock) : clock_(std::move(clock))
{
    the_file_version();
    // Left at 0, a clock already past 30000 would make the first login look idle at once.
    last_traffic_ms_ = now();
}

// Atomics cannot be copied, so each value is loaded on its own, and later changes to either object
// do not reach the other.
protocol_state::protocol_state(const protocol_state& other)
    : clock_(other.clock_), session_(other.session_.load()), state_(other.state_.load()),
      last_traffic_ms_(other.last_traffic_ms_.load())
{
}

protocol_state::~protocol_state() = default;

std::uint64_t protocol_state::now() const
{
    return clock_ ? clock_() : steady_ms();
}

void protocol_state::set_state(std::uint32_t s)
{
    if (state_.load() != s)
        state_.store(s);
}

void protocol_state::set_session(std::uint16_t s)
{
    if (session_.load() != s)
        session_.store(s);
}

bool protocol_state::is_link_message(std::uint16_t id)
{
    return contains({msg_id::link_check, msg_id::link_check_reply, msg_id::link_0020,
                     msg_id::keep_alive, msg_id::keep_alive_reply},
                    id);
}

bool protocol_state::is_allowed(std::uint16_t id) const
{
    const std::uint32_t s = state();
    if (s == logged_out)
        return false;
    // Asked before the lists, so no list repeats these ids. A state number outside the enum still
    // takes them and refuses the rest.
    if (is_link_message(id))
        return true;
    // No list holds the login id, so a second login is refused in each of these states.
    switch (s) {
    case logged_in:
        return contains(
            {msg_id::position_sync, msg_id::inventory_request, msg_id::msg_1270, msg_id::ready},
            id);
    case ready:
        return contains({msg_id::position_sync, msg_id::display_request, msg_id::msg_1660,
                         msg_id::start_acquisition, msg_id::start_run},
                        id);
    case simulating:
        return contains({msg_id::position_sync, msg_id::display_request, msg_id::msg_1660,
                         msg_id::stop_acquisition, msg_id::simulation_off},
                        id);
    // Both states share one list, so stop_run is also taken while acquiring and stop_acquisition
    // while running.
    case acquiring:
    case running:
        return contains({msg_id::position_sync, msg_id::image_request, msg_id::display_request,
                         msg_id::msg_1660, msg_id::stop_acquisition, msg_id::simulation_on,
                         msg_id::stop_run, msg_id::status},
                        id);
    default:
        return false;
    }
}

void protocol_state::restart_stopwatch()
{
    last_traffic_ms_.store(now());
}

bool protocol_state::idle_timed_out() const
{
    if (state() == logged_out)
        return false;
    const std::uint64_t t = now();
    const std::uint64_t last = last_traffic_ms_.load();
    // The subtraction is unsigned, so a restart by another thread after t was read could put last
    // above t and wrap to a huge quiet time; the first test prevents that. With last at 1000,
    // 31000 is still in time and 31001 is not.
    return t > last && t - last > idle_limit_ms;
}

std::uint16_t protocol_state::version_major()
{
    return the_file_version().major;
}

std::uint16_t protocol_state::version_minor()
{
    return the_file_version().minor;
}

std::uint16_t protocol_state::version_build()
{
    return the_file_version().build;
}
