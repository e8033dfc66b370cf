#include "platform/os/os_thread.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include <linux/capability.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/os/os_log.h"
#include "platform/os/this_thread.h"
#include "platform/os/thread_messages.h"
#include "platform/os/thread_stop.h"

namespace os {

namespace {

thread_local std::atomic<int>* current_level = nullptr;
// The level of a thread that this layer did not start (a library's own thread).
thread_local std::atomic<int> foreign_level{0};

// Nice value for each accepted logical level.
bool nice_for(int level, int& nice)
{
    switch (level) {
    case -15:
        nice = 19;
        return true;
    case -2:
        nice = 10;
        return true;
    case -1:
        nice = 5;
        return true;
    case 0:
        nice = 0;
        return true;
    case 1:
        nice = -5;
        return true;
    case 2:
        nice = -10;
        return true;
    case 15:
        nice = -15;
        return true;
    default:
        return false;
    }
}

// The nice value of the highest level the runtime moves its threads up to again (boosts and
// the converter's catch-up).
constexpr int band_top_nice = -10;

bool has_cap_sys_nice()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_TO_INDEX(CAP_SYS_NICE)].effective & CAP_TO_MASK(CAP_SYS_NICE)) != 0;
}

// Whether the kernel lets this process give a thread this nice value when it is below the
// thread's current one: with CAP_SYS_NICE, or when RLIMIT_NICE reaches it (the limit allows
// nice values down to 20 minus the limit).
bool may_raise_to(int nice)
{
    if (has_cap_sys_nice())
        return true;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return false;
    return limit.rlim_cur == RLIM_INFINITY ||
           static_cast<long long>(limit.rlim_cur) >= 20LL - static_cast<long long>(nice);
}

// Moves the thread to the level's nice value and records the level in in_force, or leaves
// both as they are. Lowering is the problem for an ordinary user: a nice value that went up
// can never come down again, so a thread lowered for an acquisition would stay slowed for good.
// A thread is therefore lowered only when the process may raise it again afterwards, to where
// it was and to the top of the band; a raise the kernel refuses leaves the level in force.
bool apply_level(std::uint32_t tid, int level, std::atomic<int>& in_force)
{
    int nice;
    if (tid == 0 || !nice_for(level, nice))
        return false;
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (current == -1 && errno != 0) {
        // A thread that has ended already is no failure worth a line.
        if (errno != ESRCH)
            log_errno("getpriority", errno);
        return false;
    }
    if (nice > current && !may_raise_to(std::min(current, band_top_nice)))
        return false;
    if (nice != current && ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0)
        return false;
    in_force.store(level);
    return true;
}

// An exception leaving a thread would end the process; it is reported and the thread ends.
void run_body(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        log_line((std::string("thread body ended by exception: ") + e.what()).c_str());
    } catch (...) {
        log_line("thread body ended by an unknown exception");
    }
}

} // namespace

os_thread::~os_thread()
{
    if (!thread_.joinable())
        return;
    cancel();
    thread_.join();
}

bool os_thread::create(std::function<void()> body, const std::string& name)
{
    if (thread_.joinable())
        return false;
    auto s = std::make_shared<shared>();
    s->stop = event_fd::create();
    if (!s->stop.valid())
        return false;
    try {
        thread_ = std::thread(thread_main, s, std::move(body), name);
    } catch (const std::system_error& e) {
        log_errno("thread creation", e.code().value());
        return false;
    }
    std::unique_lock lock(s->mutex);
    s->changed.wait(lock, [&] { return s->id != 0; });
    id_ = s->id;
    shared_ = std::move(s);
    return true;
}

void os_thread::thread_main(std::shared_ptr<shared> s, std::function<void()> body, std::string name)
{
    std::uint32_t tid = this_thread::id();
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
    thread_messages::create_queue(tid);
    thread_stop::bind(s->stop.fd());
    current_level = &s->priority;
    gate_state gate;
    {
        std::unique_lock lock(s->mutex);
        s->id = tid;
        s->changed.notify_all();
        s->changed.wait(lock, [&] { return s->gate != gate_state::closed; });
        gate = s->gate;
    }
    if (gate == gate_state::open)
        run_body(body);
    current_level = nullptr;
    thread_stop::bind(-1);
    thread_messages::destroy_queue(tid);
}

void os_thread::open_gate(gate_state state)
{
    if (!shared_)
        return;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->gate != gate_state::closed)
            return;
        shared_->gate = state;
    }
    shared_->changed.notify_all();
}

void os_thread::go()
{
    open_gate(gate_state::open);
}

void os_thread::cancel()
{
    open_gate(gate_state::cancelled);
}

void os_thread::request_stop()
{
    if (shared_)
        shared_->stop.fire();
}

void os_thread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void os_thread::detach()
{
    if (thread_.joinable())
        thread_.detach();
}

bool os_thread::set_priority(int level)
{
    return shared_ && apply_level(id_, level, shared_->priority);
}

int os_thread::priority() const
{
    return shared_ ? shared_->priority.load() : 0;
}

int os_thread::current_priority()
{
    return current_level ? current_level->load() : 0;
}

bool os_thread::set_current_priority(int level)
{
    if (current_level == nullptr)
        current_level = &foreign_level;
    return apply_level(this_thread::id(), level, *current_level);
}

bool os_thread::may_lower_priorities()
{
    return may_raise_to(band_top_nice);
}

} // namespace os
