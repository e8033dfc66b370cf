/*
 * Serialises all use of the one registry: each operation holds lock_ from its first lookup to its
 * result. The two run-flag operations also use the engine under that lock, so unregister cannot
 * delete it between the lookup and the access.
 */
#include "runtime/thread_registry_proxy.h"

#include "platform/os/os_thread.h"
#include "runtime/thread_engine_m.h"

thread_registry_proxy& thread_registry_proxy::instance()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // object is never deleted, so threads still running at process exit can use it.
    static thread_registry_proxy* proxy = new thread_registry_proxy;
    return *proxy;
}

thread_engine_m* thread_registry_proxy::register_context(thread_context_i* c)
{
    auto_locker guard(&lock_);
    return registry_.get().register_context(c);
}

bool thread_registry_proxy::set_thread(thread_engine_m* e, std::unique_ptr<os::os_thread> t,
                                       std::uint32_t id)
{
    // A refused thread is still gated; dropping it cancels and joins it without it ever
    // taking this lock.
    auto_locker guard(&lock_);
    return registry_.get().set_thread(e, std::move(t), id);
}

void thread_registry_proxy::unregister(thread_engine_m* e)
{
    auto_locker guard(&lock_);
    registry_.get().unregister(e);
}

thread_record thread_registry_proxy::find_context(thread_context_i* c)
{
    auto_locker guard(&lock_);
    return registry_.get().find_context(c);
}

std::uint32_t thread_registry_proxy::mark_started(thread_engine_m* e)
{
    auto_locker guard(&lock_);
    return registry_.get().mark_started(e);
}

bool thread_registry_proxy::clear_keep_running(thread_context_i* c)
{
    auto_locker guard(&lock_);
    thread_record r = registry_.get().find_context(c);
    if (r.empty())
        return false;
    // The record is a copy, but its engine pointer leads to the live engine, so the thread's loop
    // sees the change.
    r.engine->keep_running = false;
    return true;
}

bool thread_registry_proxy::is_running(thread_context_i* c)
{
    auto_locker guard(&lock_);
    thread_record r = registry_.get().find_context(c);
    return !r.empty() && r.started && r.engine->keep_running;
}
