#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "station/ui/maindlg/acquisition_workers.h"

namespace {

using namespace std::chrono_literals;

// A controller stand-in: counts the calls, tracks how many threads are inside it at once, and
// lets serve_requests block as the server does while it is active with nothing deferred.
class fake_work : public acquisition_work
{
  public:
    void poll_mergers() override
    {
        enter();
        ++polls;
        leave();
    }
    void serve_requests() override
    {
        enter();
        ++serves;
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return !server_active_; });
        lock.unlock();
        leave();
    }
    bool serve_idle() override
    {
        std::lock_guard lock(mutex_);
        return !server_active_ && !deferred_;
    }
    void wake() override
    {
        {
            std::lock_guard lock(mutex_);
            server_active_ = false;
        }
        cv_.notify_all();
    }
    void activate_server()
    {
        std::lock_guard lock(mutex_);
        server_active_ = true;
    }

    std::atomic<long> polls{0};
    std::atomic<long> serves{0};
    std::atomic<int> inside{0};
    std::atomic<int> most_inside{0};

  private:
    void enter()
    {
        const int now = ++inside;
        int seen = most_inside.load();
        while (now > seen && !most_inside.compare_exchange_weak(seen, now)) {
        }
    }
    void leave() { --inside; }

    std::mutex mutex_;
    std::condition_variable cv_;
    bool server_active_ = false;
    bool deferred_ = false;
};

template <class Condition> bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Catches a stop followed at once by a start that leaves the old pair running beside the new
// one: never more than one poller and one server inside the controller.
TEST(AcquisitionWorkersTest, StopThenStartAtOnceNeverRunsTwoPairs)
{
    fake_work work;
    acquisition_workers workers;
    for (int round = 0; round < 50; ++round) {
        workers.start(&work);
        work.activate_server();
        workers.notify();
        workers.stop();
    }
    workers.start(&work);
    EXPECT_EQ(workers.threads(), 2);
    EXPECT_LE(workers.running(), 2);
    workers.stop();
    workers.join();
    EXPECT_EQ(workers.threads(), 0);
    EXPECT_EQ(workers.running(), 0);
    EXPECT_LE(work.most_inside.load(), 2);
}

// Catches a second start during a running acquisition that starts a second pair.
TEST(AcquisitionWorkersTest, StartWhileActiveKeepsTheRunningPair)
{
    fake_work work;
    acquisition_workers workers;
    workers.start(&work);
    workers.start(&work);
    ASSERT_TRUE(eventually([&] { return workers.running() == 2; }));
    EXPECT_EQ(workers.threads(), 2);
    workers.stop();
    workers.join();
    EXPECT_EQ(workers.running(), 0);
}

// Catches a stop that leaves the serve thread asleep inside the server: join would hang.
TEST(AcquisitionWorkersTest, StopWakesTheServeThreadInsideTheServer)
{
    fake_work work;
    acquisition_workers workers;
    work.activate_server();
    workers.start(&work);
    ASSERT_TRUE(eventually([&] { return work.serves.load() > 0; }));
    workers.stop();
    workers.join();
    EXPECT_EQ(workers.threads(), 0);
}

// Catches a merger-poll loop that keeps a core busy: while nothing arrives it polls only at
// its time-out, and a request makes it poll at once.
TEST(AcquisitionWorkersTest, PollerSleepsUntilARequestOrItsTimeOut)
{
    fake_work work;
    acquisition_workers workers;
    workers.start(&work);
    const auto begin = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    const long idle_polls = work.polls.load();
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    // A spinning loop makes millions of polls in this time; the sleeping one one per time-out.
    const long bound = static_cast<long>(elapsed / acquisition_workers::poll_wait) * 2 + 10;
    EXPECT_LE(idle_polls, bound);
    // The request-serve thread sleeps too while the server is idle.
    EXPECT_LE(work.serves.load(), 0);

    const long before = work.polls.load();
    workers.notify();
    EXPECT_TRUE(eventually([&] { return work.polls.load() > before; }));
    workers.stop();
    workers.join();
}

// Catches a burst of requests whose decisions wait a time-out each: every request delivered
// earns a poll without sleeping in between.
TEST(AcquisitionWorkersTest, BurstOfRequestsIsPolledWithoutWaiting)
{
    fake_work work;
    acquisition_workers workers;
    workers.start(&work);
    std::this_thread::sleep_for(20ms);
    const long before = work.polls.load();
    for (int n = 0; n < 200; ++n)
        workers.notify();
    EXPECT_TRUE(eventually([&] { return work.polls.load() >= before + 200; }));
    workers.stop();
    workers.join();
}

// Catches an owner that destroys the workers while they run.
TEST(AcquisitionWorkersTest, DestructorStopsAndJoins)
{
    fake_work work;
    {
        acquisition_workers workers;
        work.activate_server();
        workers.start(&work);
        ASSERT_TRUE(eventually([&] { return workers.running() == 2; }));
    }
    EXPECT_EQ(work.inside.load(), 0);
}

} // namespace
