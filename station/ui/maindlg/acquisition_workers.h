// The two worker threads of a host acquisition: the merger-poll thread, which takes the
// mergers' decisions and cuts their images, and the request-serve thread, which retries the
// requests whose stretch of track was not yet stored. start, stop and join come from the
// threads that start and stop acquisitions (host and user-interface thread, never both at
// once for one object); notify from whichever thread delivers a request.
//
// Neither thread spins while nothing arrives: the merger-poll thread sleeps until a request
// comes (or a short time-out passes, for groups that close because the vehicle moved on), and
// the request-serve thread sleeps while the server has nothing to retry and is not yet active;
// inside the server it sleeps too while the oldest deferred request waits for its stretch.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// What the two threads work on; the data-collection controller in the station.
class acquisition_work
{
  public:
    virtual ~acquisition_work() = default;
    // One poll of both mergers; does not wait.
    virtual void poll_mergers() = 0;
    // One pass over the deferred requests; may wait inside the server while it is active.
    virtual void serve_requests() = 0;
    // True while serve_requests would return at once with nothing done (the server not yet
    // active and nothing deferred).
    virtual bool serve_idle() = 0;
    // Ends any wait inside serve_requests; called once the acquisition has stopped.
    virtual void wake() = 0;
};

class acquisition_workers
{
  public:
    // The merger-poll thread's longest sleep between polls.
    static constexpr std::chrono::milliseconds poll_wait{2};
    // The request-serve thread's longest sleep while idle.
    static constexpr std::chrono::milliseconds idle_wait{50};

    acquisition_workers() = default;
    // Stops and joins a pair still running.
    ~acquisition_workers();
    acquisition_workers(const acquisition_workers&) = delete;
    acquisition_workers& operator=(const acquisition_workers&) = delete;

    // Joins the previous pair (which was stopped) before the new pair starts, so two pairs
    // never run at once; while a pair runs, a start keeps it. work is borrowed until join
    // returns.
    void start(acquisition_work* work);
    // The threads leave their loops after their current call; does not wait for them.
    void stop();
    // Waits until both threads of the last start have ended; safe without a start.
    void join();
    // A request was handed to the controller: the merger-poll thread polls at once.
    void notify();

    bool active() const { return active_.load(); }
    // Threads started and not yet joined (0 or 2).
    int threads() const;
    // Threads inside their loop body now (for tests: never above 2).
    int running() const { return running_.load(); }

  private:
    void merger_poll_loop(acquisition_work* work);
    void request_serve_loop(acquisition_work* work);

    std::atomic<bool> active_{false};
    std::atomic<int> running_{0};
    std::mutex wake_lock_;
    std::condition_variable wake_;     // with wake_lock_
    std::uint64_t notified_ = 0;       // guarded by wake_lock_; requests delivered so far
    mutable std::mutex pair_lock_;     // start and join of the pair
    acquisition_work* work_ = nullptr; // guarded by pair_lock_
    std::thread merger_poll_;          // guarded by pair_lock_
    std::thread request_serve_;        // guarded by pair_lock_
};
