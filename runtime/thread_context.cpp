/*
 * Runs a thread body's steps behind a catch-all guard, so that an exception becomes a log line and
 * the clean-up still follows.
 */
#include "runtime/thread_context.h"

#include <exception>
#include <string>

#include "platform/os/os_log.h"

namespace {

void report(const char* step, const std::exception* e)
{
    std::string text = std::string("thread body: ") + step + " ended by exception";
    if (e)
        text += std::string(": ") + e->what();
    os::log_line(text.c_str());
}

template <typename Step> void guarded(const char* name, Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        report(name, &e);
    } catch (...) {
        report(name, nullptr);
    }
}

} // namespace

// An atomic cannot be copied, so the flag's current value is loaded and passed on.
thread_context::thread_context(const thread_context& other) : alive_(other.alive_.load()) {}

thread_context& thread_context::operator=(const thread_context& other)
{
    alive_ = other.alive_.load();
    return *this;
}

thread_context::~thread_context() = default;

void thread_context::perform_task()
{
    // One guard covers both calls: a throwing initialize skips run, just as a false result does.
    guarded("run", [this] {
        if (initialize())
            run();
    });
    set_alive(false);
    guarded("cleanup", [this] { cleanup(); });
}
