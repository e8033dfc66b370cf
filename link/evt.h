// Holder of one event for the length of a scope: creates it and closes it when destroyed.
// One thread at a time.
#pragma once

#include "platform/net/net_event.h"

namespace peltra {

class evt
{
  public:
    evt();
    ~evt();
    evt(const evt&) = delete;
    evt& operator=(const evt&) = delete;

    // False when the event could not be created.
    bool valid() const { return event_.valid(); }
    net::net_event& get() { return event_; }

  private:
    net::net_event event_;
};

} // namespace peltra
