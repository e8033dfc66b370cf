// The record of one launched thread, created by the thread registry and deleted with the
// thread's entry. keep_running is written by the thread and, under the registry's lock,
// by touch_down. Internal to the library.
#pragma once

#include <atomic>
#include <cstdint>

class thread_context_i;

class thread_engine_m
{
  public:
    explicit thread_engine_m(thread_context_i* c) : context(c) {}
    virtual ~thread_engine_m();

    thread_engine_m(const thread_engine_m&) = delete;
    thread_engine_m& operator=(const thread_engine_m&) = delete;

    thread_context_i* const context; // not owned
    std::atomic<bool> keep_running{false};
    std::atomic<std::uint32_t> thread_id{0};
};
