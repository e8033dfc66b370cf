// A process-wide object without a lock of the pattern: one that has none (the directory
// mapper) or guards itself (the image position offset's proxy, the JPEG converter). Built at
// load by its row in station/core/globals/process_objects.cpp, destroyed at exit; any thread
// reaches it through get(), whose result is null while the process declares none (tests).
#pragma once

#include <atomic>
#include <typeinfo>
#include <utility>

#include "station/core/globals/locked_global.h"

template <class T> class process_global
{
  public:
    template <class... Args>
    explicit process_global(Args&&... args) : object_(std::forward<Args>(args)...)
    {
        process_global* expected = nullptr;
        if (!instance_.compare_exchange_strong(expected, this))
            report_second_global(typeid(T).name());
    }

    ~process_global()
    {
        process_global* self = this;
        instance_.compare_exchange_strong(self, nullptr);
    }

    process_global(const process_global&) = delete;
    process_global& operator=(const process_global&) = delete;

    T& object() { return object_; }

    // The registered object, or null.
    static T* get()
    {
        process_global* global = instance_.load(std::memory_order_acquire);
        return global ? &global->object_ : nullptr;
    }

  private:
    T object_;
    static inline std::atomic<process_global*> instance_{nullptr};
};
