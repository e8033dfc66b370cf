/*
 * Keeps one list entry per context, owning the engine and, once set_thread has run, the thread
 * object. Entries are found by linear search, by context for callers and by engine for the
 * launched thread itself. An entry is built in steps: register_context, set_thread, then
 * mark_started from the new thread.
 */
#include "runtime/thread_registry_imp.h"

#include "platform/os/os_thread.h"
#include "platform/os/this_thread.h"
#include "runtime/thread_engine_m.h"

thread_registry_imp::~thread_registry_imp() = default;

thread_engine_m* thread_registry_imp::register_context(thread_context_i* c)
{
    for (const entry& en : entries_) {
        if (en.record.context == c)
            return nullptr;
    }
    entry& en = entries_.emplace_back();
    // The engine lives on the heap, so the raw pointer handed out stays valid until unregister
    // erases the entry.
    en.engine = std::make_unique<thread_engine_m>(c);
    en.record.engine = en.engine.get();
    en.record.context = c;
    return en.record.engine;
}

bool thread_registry_imp::set_thread(thread_engine_m* e, std::unique_ptr<os::os_thread> t,
                                     std::uint32_t id)
{
    entry* en = find(e);
    if (!en)
        return false;
    en->thread = std::move(t);
    en->record.thread = en->thread.get();
    en->record.thread_id = id;
    return true;
}

void thread_registry_imp::unregister(thread_engine_m* e)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->record.engine != e)
            continue;
        // A thread removing its own entry is at its very end and cannot join itself; any
        // other thread of an entry never ran and is cancelled and joined by its destructor.
        if (it->thread && it->record.thread_id == os::this_thread::id())
            it->thread->detach();
        // Members are destroyed in reverse order of declaration, so the thread object goes before
        // the engine that its procedure uses.
        entries_.erase(it);
        return;
    }
}

thread_record thread_registry_imp::find_context(thread_context_i* c)
{
    for (const entry& en : entries_) {
        if (en.record.context == c)
            return en.record;
    }
    return thread_record{};
}

std::uint32_t thread_registry_imp::mark_started(thread_engine_m* e)
{
    entry* en = find(e);
    // The id stays 0 until set_thread has filled the entry, so an entry without a thread cannot be
    // marked started.
    if (!en || en->record.thread_id == 0)
        return 0;
    en->record.started = 1;
    return en->record.thread_id;
}

thread_registry_imp::entry* thread_registry_imp::find(const thread_engine_m* e)
{
    for (entry& en : entries_) {
        if (en.record.engine == e)
            return &en;
    }
    return nullptr;
}
