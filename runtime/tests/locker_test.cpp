#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/auto_locker.h"
#include "runtime/locker.h"
#include "runtime/null_guard.h"
#include "runtime/sys_sync_object.h"

namespace {

using namespace std::chrono_literals;

// Locks and unlocks on a thread of its own; ready() tells whether that lock has been taken.
template <typename Lockable> class ForeignLock
{
  public:
    explicit ForeignLock(const Lockable* lock)
        : thread_([this, lock] {
              {
                  auto_locker guard(lock);
                  taken_.set_value();
              }
          })
    {
    }
    ~ForeignLock() { thread_.join(); }

    bool taken_within(std::chrono::milliseconds d)
    {
        return future_.wait_for(d) == std::future_status::ready;
    }

  private:
    std::promise<void> taken_;
    std::future<void> future_ = taken_.get_future();
    std::thread thread_;
};

void throw_under(const Locker& lock)
{
    auto_locker guard(&lock);
    throw std::runtime_error("guarded call failed");
}

} // namespace

// A guard on a null pointer that dereferenced it, or unlocked something, would crash here.
TEST(AutoLockerTest, NullPointersLockNothing)
{
    {
        auto_locker a(static_cast<const Sys_SyncObject*>(nullptr));
        auto_locker b(static_cast<const Locker*>(nullptr));
    }
    Sys_SyncObject::DestroySyncObject(nullptr);
    SUCCEED();
}

// A non-recursive lock would deadlock on the inner guard; an early unlock by the inner guard
// would let the other thread in while the outer guard still holds the lock.
TEST(LockerTest, NestedGuardsAreReentrantAndOtherThreadWaitsForOuter)
{
    Locker lock;
    std::unique_ptr<ForeignLock<Locker>> other;
    {
        auto_locker outer(&lock);
        {
            auto_locker inner(&lock);
        }
        other = std::make_unique<ForeignLock<Locker>>(&lock);
        EXPECT_FALSE(other->taken_within(50ms));
    }
    EXPECT_TRUE(other->taken_within(10s));
}

// A copy that shared the original's lock would block while another thread holds the original.
TEST(LockerTest, CopyOfHeldLockerIsSeparateAndFree)
{
    Locker original;
    std::promise<void> held, release;
    std::thread holder([&] {
        auto_locker guard(&original);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    Locker copy(original);
    {
        ForeignLock<Locker> other(&copy);
        EXPECT_TRUE(other.taken_within(10s));
    }
    release.set_value();
    holder.join();
}

// A guard that did not unlock during stack unwinding would leave the lock held for ever.
TEST(LockerTest, GuardReleasesWhenGuardedCallThrows)
{
    Locker lock;
    EXPECT_THROW(throw_under(lock), std::runtime_error);
    ForeignLock<Locker> other(&lock);
    EXPECT_TRUE(other.taken_within(10s));
}

// The free-standing lock must be recursive as well and be released by its guard.
TEST(SysSyncObjectTest, RecursiveAndReleasedByGuard)
{
    Sys_SyncObject* sync = Sys_SyncObject::GetSyncObject();
    ASSERT_NE(sync, nullptr);
    {
        auto_locker outer(sync);
        EXPECT_TRUE(sync->Lock(0));
        EXPECT_TRUE(sync->Unlock());
    }
    {
        ForeignLock<Sys_SyncObject> other(sync);
        EXPECT_TRUE(other.taken_within(10s));
    }
    Sys_SyncObject::DestroySyncObject(sync);
}

// The do-nothing lock must never block, even when "locked" twice by different threads.
TEST(NullGuardTest, NeverBlocks)
{
    null_guard guard;
    EXPECT_TRUE(guard.Lock());
    auto other = std::async(std::launch::async, [&] { return guard.Lock(); });
    ASSERT_EQ(other.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(other.get());
    EXPECT_TRUE(guard.Unlock());
}
