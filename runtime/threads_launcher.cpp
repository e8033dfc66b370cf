/*
 * Runs each context on its own thread: initialize on the launching thread, then run_step in a loop
 * and cleanup on the new one. The registry entry ties the two sides together, as it exists from
 * before initialize until after cleanup. Stopping and waiting therefore come down to watching for
 * the entry to disappear. A stop is first requested by a thread message and later forced through
 * the run flag.
 */
#include "runtime/threads_launcher.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/os/os_log.h"
#include "platform/os/os_thread.h"
#include "platform/os/sleep.h"
#include "platform/os/thread_messages.h"
#include "runtime/thread_context_i.h"
#include "runtime/thread_engine_m.h"
#include "runtime/thread_registry.h"

namespace {

// The first user message plus one.
constexpr std::uint32_t stop_message = 0x401;
// With these values touch_down sleeps 120 ms, then makes 8 checks of 120 ms each, so the run flag
// is cleared after about 1080 ms. Three more checks add 360 ms, 1440 ms in all.
constexpr std::uint32_t check_ms = 120;
constexpr int checks_before_clearing = 8;
constexpr int checks_after_clearing = 3;
constexpr std::uint32_t release_poll_ms = 10;
constexpr unsigned long wait_forever = 0xFFFFFFFFul;

// Takes one waiting message; true when it is the stop message meant for tid. Any other
// message is dropped.
bool stop_message_taken(std::uint32_t tid)
{
    os::thread_message m;
    return os::thread_messages::peek(m) && m.message == stop_message &&
           m.lparam == static_cast<std::intptr_t>(tid);
}

// An exception must not end the process, nor skip the removal of the thread's entry (its
// owner waits for that before deleting the context).
template <typename Step> void guarded(const char* name, Step step)
{
    try {
        step();
    } catch (...) {
        os::log_line((std::string("thread launcher: ") + name + " ended by exception").c_str());
    }
}

} // namespace

threads_launcher::~threads_launcher() = default;

bool threads_launcher::launch(thread_context_i* c)
{
    if (!c)
        return false;
    thread_registry registry;
    // Registering before initialize makes a second launch of the same context fail even while the
    // first is still initialising.
    thread_engine_m* e = registry.register_context(c);
    if (!e)
        return false;
    bool initialised = false;
    // If initialize throws, the flag stays false and the launch is refused just as if it had
    // returned false.
    guarded("initialize", [&] { initialised = c->initialize(); });
    if (!initialised) {
        registry.unregister(e);
        return false;
    }
    auto t = std::make_unique<os::os_thread>();
    if (!t->create([e] { thread_procedure(e); }, "launcher")) {
        registry.unregister(e);
        return false;
    }
    // The pointer and the id are read here because the move below leaves t empty.
    os::os_thread* thread = t.get();
    std::uint32_t id = t->id();
    if (!registry.set_thread(e, std::move(t), id)) {
        registry.unregister(e);
        return false;
    }
    // The gate opens only after set_thread, so mark_started on the new thread finds a stored id.
    thread->go();
    return true;
}

void threads_launcher::thread_procedure(thread_engine_m* e)
{
    thread_registry registry;
    std::uint32_t id = registry.mark_started(e);
    e->thread_id = id;
    if (id != 0)
        e->keep_running = true;
    guarded("run_step", [e, id] {
        while (e->keep_running) {
            if (stop_message_taken(id))
                e->keep_running = false;
            // A stop message clears the flag just before this call, so the body gets one last step
            // with true. A flag cleared from outside while a step is running ends the loop without
            // such a step.
            if (!e->context->run_step(!e->keep_running))
                break;
        }
    });
    // A break or an exception can leave the loop with the flag still set; clearing it makes
    // is_running false during cleanup.
    e->keep_running = false;
    guarded("cleanup", [e] { e->context->cleanup(); });
    // This must stay last: it deletes e, and once the entry is gone the context's owner may delete
    // the context.
    registry.unregister(e);
}

bool threads_launcher::touch_down(thread_context_i* c)
{
    if (!c)
        return false;
    thread_registry registry;
    thread_record r = registry.find_context(c);
    if (r.empty() || !r.started)
        return false;
    // The id is also sent as lparam because the receiving loop accepts the stop message only when
    // that value matches its own id.
    os::thread_messages::post(r.thread_id, stop_message, 0,
                              static_cast<std::intptr_t>(r.thread_id));
    os::sleep_ms(check_ms);
    for (int i = 0; i < checks_before_clearing; ++i) {
        if (ready_for_deletion(c))
            return true;
    }
    registry.clear_keep_running(c);
    for (int i = 0; i < checks_after_clearing; ++i) {
        if (ready_for_deletion(c))
            return true;
    }
    return false;
}

bool threads_launcher::is_thread_running(thread_context_i* c) const
{
    return thread_registry().is_running(c);
}

bool threads_launcher::wait_released(thread_context_i* c, unsigned long ms) const
{
    thread_registry registry;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!registry.find_context(c).empty()) {
        // The entry is looked up before the deadline is tested, so ms 0 is a single query. With ms
        // 25 the looks come at about 0, 10, 20 and 30 ms, and the last one returns false.
        if (ms != wait_forever && std::chrono::steady_clock::now() >= deadline)
            return false;
        os::sleep_ms(release_poll_ms);
    }
    return true;
}

bool threads_launcher::ready_for_deletion(thread_context_i* c)
{
    // Looking before sleeping means that a thread already gone costs no further wait.
    if (thread_registry().find_context(c).empty())
        return true;
    os::sleep_ms(check_ms);
    return false;
}
