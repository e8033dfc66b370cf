// The camera chain's one way into its grabbers: every call from the frame-processing, request
// and user-interface threads goes through here and holds the proxy's lock for its whole
// length, so the grabber behind it sees one call at a time and a target switch never falls
// between the halves of another call. Any thread. The target is borrowed, never deleted.
#pragma once

#include "runtime/auto_locker.h"
#include "runtime/locker.h"
#include "station/acquisition/grabbers/grabber.h"

class proxy_grabber : public grabber
{
  public:
    proxy_grabber() = default;
    proxy_grabber(const proxy_grabber&) = delete;
    proxy_grabber& operator=(const proxy_grabber&) = delete;

    // Waits for a call in progress; null leaves the proxy without a target.
    void set_target(grabber* target);
    // Runs call under the proxy's lock, between the calls through the proxy: for the owner's
    // calls on a grabber of its chain that may not be the target at the moment.
    template <class F> void run_locked(F&& call)
    {
        auto_locker lock(&lock_);
        call();
    }

    // Without a target: positions writes 0 and 0, extract, still_available and range_ready
    // answer false with the status untouched, frame_count 0, tracker null; the rest does
    // nothing. With one, add_frame and poll_position fire the proxy's changes once the call
    // has returned and the lock is free.
    void set_simulation(std::uint8_t on) override;
    void positions(std::uint32_t* first, std::uint32_t* last) override;
    void reset() override;
    void add_frame(const _matrix_2D& frame) override;
    bool extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t* status) override;
    std::uint32_t frame_count() override;
    void poll_position() override;
    bool still_available(std::uint32_t position) override;
    bool range_ready(std::uint32_t position, std::int32_t lines) override;
    VTracker* tracker() override;
    void set_ppi(std::uint32_t ppi) override;

  private:
    Locker lock_;
    grabber* target_ = nullptr; // guarded by lock_
};
