/*
 * Keeps one message queue per thread id in a process-wide map under a single mutex. Having an
 * entry in the map is what lets a thread receive: create_queue adds it, post and peek only look it
 * up, and destroy_queue drops it with the messages still waiting.
 */
#include "platform/os/thread_messages.h"

#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/os/this_thread.h"

namespace os {

namespace {

struct queue_table
{
    std::mutex mutex;
    std::unordered_map<std::uint32_t, std::deque<thread_message>> queues; // guarded by mutex
};

// Never destroyed, so threads still ending during process exit find it.
queue_table& table()
{
    static queue_table* t = new queue_table;
    return *t;
}

} // namespace

bool thread_messages::post(std::uint32_t tid, std::uint32_t message, std::uintptr_t wparam,
                           std::intptr_t lparam)
{
    queue_table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.queues.find(tid);
    // Looked up with find, since operator[] would make a queue for a thread that has none.
    if (it == t.queues.end())
        return false;
    it->second.push_back(thread_message{message, wparam, lparam});
    return true;
}

bool thread_messages::peek(thread_message& out)
{
    queue_table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.queues.find(this_thread::id());
    if (it == t.queues.end() || it->second.empty())
        return false;
    out = it->second.front();
    it->second.pop_front();
    return true;
}

void thread_messages::create_queue(std::uint32_t tid)
{
    queue_table& t = table();
    std::lock_guard lock(t.mutex);
    // operator[] inserts an empty queue but leaves an existing one and its messages alone.
    t.queues[tid];
}

void thread_messages::destroy_queue(std::uint32_t tid)
{
    queue_table& t = table();
    std::lock_guard lock(t.mutex);
    t.queues.erase(tid);
}

} // namespace os
