// A stateless facade on the process-wide thread registry, built on the stack wherever it is
// needed; every operation is one locked step of thread_registry_proxy. Any thread. Internal.
#pragma once

#include "runtime/thread_registry_i.h"

class thread_registry : public thread_registry_i
{
  public:
    thread_engine_m* register_context(thread_context_i* c) override;
    bool set_thread(thread_engine_m* e, std::unique_ptr<os::os_thread> t,
                    std::uint32_t id) override;
    void unregister(thread_engine_m* e) override;
    thread_record find_context(thread_context_i* c) override;
    std::uint32_t mark_started(thread_engine_m* e) override;

    bool clear_keep_running(thread_context_i* c);
    bool is_running(thread_context_i* c);
};
