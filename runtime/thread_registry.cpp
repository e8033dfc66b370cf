/*
 * Passes every registry operation on to the single thread_registry_proxy, so all instances work on
 * the same entries. Only a single call is atomic: another thread may change the entries between
 * two calls. The run flag therefore has operations of its own, since an engine pointer taken from
 * find_context's copy may dangle once the entry is unregistered.
 */
#include "runtime/thread_registry.h"

#include "platform/os/os_thread.h"
#include "runtime/thread_registry_proxy.h"

thread_engine_m* thread_registry::register_context(thread_context_i* c)
{
    return thread_registry_proxy::instance().register_context(c);
}

bool thread_registry::set_thread(thread_engine_m* e, std::unique_ptr<os::os_thread> t,
                                 std::uint32_t id)
{
    return thread_registry_proxy::instance().set_thread(e, std::move(t), id);
}

void thread_registry::unregister(thread_engine_m* e)
{
    thread_registry_proxy::instance().unregister(e);
}

thread_record thread_registry::find_context(thread_context_i* c)
{
    return thread_registry_proxy::instance().find_context(c);
}

std::uint32_t thread_registry::mark_started(thread_engine_m* e)
{
    return thread_registry_proxy::instance().mark_started(e);
}

bool thread_registry::clear_keep_running(thread_context_i* c)
{
    return thread_registry_proxy::instance().clear_keep_running(c);
}

bool thread_registry::is_running(thread_context_i* c)
{
    return thread_registry_proxy::instance().is_running(c);
}
