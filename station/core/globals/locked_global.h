// A locked process-wide service: the service object, then its lock. Built once, while the
// program loads, and destroyed at exit; any thread reaches the service through a stateless
// facade that holds the lock for exactly one operation.
//
// Making a service process-wide (the camera trigger, the data-log writer, the stored-frame
// registry, ...):
//  1. Write the service class (camera_trigger) and a facade with no data members whose every
//     operation is one call:
//         bool camera_trigger_2::start() {
//             bool ok = false;
//             locked_global<camera_trigger>::call([&](camera_trigger& t) { ok = t.start(); });
//             return ok;
//         }
//     call() takes the lock, runs the lambda and releases the lock, also on an exception.
//     Services that lock inside their own calls (a job queue, the converter) use
//     process_global<T> (station/core/globals/process_global.h) instead.
//  2. Add one definition `locked_global<camera_trigger> camera_trigger_global;` at its row in
//     station/core/globals/process_objects.cpp. That file is the one ordered declaration of all
//     process-wide objects: C++ builds them in its order and destroys them in reverse. It is
//     linked only into the program (target kelvane_process_objects), so a test binary builds
//     no global it does not declare itself; services not yet written are added there later.
//  3. Tests declare a locked_global<T> of their own (a fixture member or a local) for the
//     length of a test; while none exists, call() does nothing and returns false.
#pragma once

#include <atomic>
#include <typeinfo>
#include <utility>

#include "runtime/auto_locker.h"
#include "runtime/sys_sync_object.h"

// Writes to the debugger output that a second global of one service was built and ignored.
void report_second_global(const char* type_name);

template <class T> class locked_global
{
  public:
    // Builds T, then the lock; when obtaining the lock throws, T is destroyed again before the
    // exception leaves. The first global of a type is the one the facades reach.
    template <class... Args>
    explicit locked_global(Args&&... args)
        : object_(std::forward<Args>(args)...), sync_(Sys_SyncObject::GetSyncObject())
    {
        locked_global* expected = nullptr;
        if (!instance_.compare_exchange_strong(expected, this))
            report_second_global(typeid(T).name());
    }

    // The lock goes first, then T: T's destructor runs without the lock, and no facade of
    // the service may be used from then on.
    ~locked_global()
    {
        locked_global* self = this;
        instance_.compare_exchange_strong(self, nullptr);
        Sys_SyncObject::DestroySyncObject(sync_);
    }

    locked_global(const locked_global&) = delete;
    locked_global& operator=(const locked_global&) = delete;

    // Neither of these locks anything.
    T& object() { return object_; }
    Sys_SyncObject* sync_object() const { return sync_; }

    // The global the facades reach, or null when the process declares none.
    static locked_global* instance() { return instance_.load(std::memory_order_acquire); }

    // Runs fn(T&) under the lock. False, fn not run, when no global exists.
    template <class F> static bool call(F&& fn)
    {
        locked_global* global = instance();
        if (!global)
            return false;
        auto_locker lock(global->sync_);
        std::forward<F>(fn)(global->object_);
        return true;
    }

  private:
    T object_;
    Sys_SyncObject* sync_;
    static inline std::atomic<locked_global*> instance_{nullptr};
};
