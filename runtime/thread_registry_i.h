// The operations of the process-wide thread registry. Internal to the library.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/thread_record.h"

class thread_registry_i
{
  public:
    thread_registry_i() = default;
    thread_registry_i(const thread_registry_i&) = default;
    thread_registry_i& operator=(const thread_registry_i&) = default;
    virtual ~thread_registry_i();

    // A new record for c, or null when c has an entry already.
    virtual thread_engine_m* register_context(thread_context_i* c) = 0;
    // Hands the entry of e its (still gated) thread; false when e has no entry.
    virtual bool set_thread(thread_engine_m* e, std::unique_ptr<os::os_thread> t,
                            std::uint32_t id) = 0;
    // Deletes e and its entry, with the entry's thread object.
    virtual void unregister(thread_engine_m* e) = 0;
    // A copy of c's entry, or an empty record.
    virtual thread_record find_context(thread_context_i* c) = 0;
    // Marks e's entry started and returns its thread id; 0 when there is none.
    virtual std::uint32_t mark_started(thread_engine_m* e) = 0;
};
