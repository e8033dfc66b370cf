// The thread registry itself: the ordered entries of every launched thread. Not locked; it
// is reached only through thread_registry_proxy, which holds the lock. Internal.
#pragma once

#include <list>
#include <memory>

#include "runtime/thread_registry_i.h"

class thread_registry_imp : public thread_registry_i
{
  public:
    thread_registry_imp() = default;
    ~thread_registry_imp() override;

    thread_registry_imp(const thread_registry_imp&) = delete;
    thread_registry_imp& operator=(const thread_registry_imp&) = delete;

    thread_engine_m* register_context(thread_context_i* c) override;
    bool set_thread(thread_engine_m* e, std::unique_ptr<os::os_thread> t,
                    std::uint32_t id) override;
    void unregister(thread_engine_m* e) override;
    thread_record find_context(thread_context_i* c) override;
    std::uint32_t mark_started(thread_engine_m* e) override;

  private:
    struct entry
    {
        thread_record record;
        std::unique_ptr<thread_engine_m> engine;
        std::unique_ptr<os::os_thread> thread;
    };

    entry* find(const thread_engine_m* e);

    std::list<entry> entries_;
};
