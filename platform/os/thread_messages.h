// Per-thread message queues, standing in for thread messages. A queue exists from the start of
// a thread made by os_thread until that thread ends. post from any thread; peek on the owner.
#pragma once

#include <cstdint>

#include "runtime/tholm_export.h"

namespace os {

struct thread_message
{
    std::uint32_t message = 0;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
};

class THOLM64_API thread_messages
{
  public:
    // Appends to the queue of thread tid; false when that thread has no queue.
    static bool post(std::uint32_t tid, std::uint32_t message, std::uintptr_t wparam,
                     std::intptr_t lparam);
    // Takes the oldest message of the calling thread's queue without waiting; false when
    // there is none or the thread has no queue.
    static bool peek(thread_message& out);

    // Made and removed by the thread layer on the thread itself.
    static void create_queue(std::uint32_t tid);
    static void destroy_queue(std::uint32_t tid);
};

} // namespace os
