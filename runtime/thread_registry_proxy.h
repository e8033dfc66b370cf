// The one process-wide way to the thread registry: every operation takes the registry's
// Locker for its length and never calls out while holding it. Any thread. Internal.
#pragma once

#include "runtime/accessor.h"
#include "runtime/locker.h"
#include "runtime/thread_registry_i.h"
#include "runtime/thread_registry_imp.h"

class thread_registry_proxy : public thread_registry_i
{
  public:
    // Created on first use and kept for the life of the process.
    static thread_registry_proxy& instance();

    thread_engine_m* register_context(thread_context_i* c) override;
    bool set_thread(thread_engine_m* e, std::unique_ptr<os::os_thread> t,
                    std::uint32_t id) override;
    void unregister(thread_engine_m* e) override;
    thread_record find_context(thread_context_i* c) override;
    std::uint32_t mark_started(thread_engine_m* e) override;

    // Clears the run flag of c's thread; false when c has no entry.
    bool clear_keep_running(thread_context_i* c);
    // c has an entry that has started and whose run flag is set.
    bool is_running(thread_context_i* c);

  private:
    thread_registry_proxy() = default;

    Locker lock_;
    accessor<thread_registry_imp> registry_; // guarded by lock_
};
