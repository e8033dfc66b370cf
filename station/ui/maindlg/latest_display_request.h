// The host's display requests on their way to the rail window, newest first: a request that
// finds none on its way posts one message to the window, and the window takes the newest id
// when the message arrives. Requests that come faster than the window draws replace each other
// instead of queuing one draw each without bound; on a fast machine every request is drawn.
// request: any thread; take: the window's thread, on the message.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ui/window_registry.h"

class latest_display_request
{
  public:
    latest_display_request(window_handle target, std::uint32_t message);

    // Posts the message unless one is on its way; the window reads the id with take.
    void request(std::uint32_t id);
    // The newest id requested; the next request posts again.
    std::uint32_t take();

  private:
    window_handle target_;
    std::uint32_t message_;
    std::atomic<std::uint32_t> newest_{0};
    std::atomic<bool> on_its_way_{false};
};
