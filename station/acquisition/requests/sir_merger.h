// Grows one request over the requests that follow it while their union stays within the max
// length; the requests it swallows leave as covered (position and length 0, covering id set).
// Owned by a sir_holder; not used by the station. No lock.
#pragma once

#include <cstdint>
#include <list>

#include "station/acquisition/requests/image_request.h"

class sir_merger
{
  public:
    explicit sir_merger(std::uint32_t max_length) : max_length_(max_length) {}
    virtual ~sir_merger() = default;

    void set_max_length(std::uint32_t v) { max_length_ = v; }
    void add(const image_request& request);
    // Hands the grown request to the output; true when the output holds anything.
    bool finish();
    // False when the output is empty; else the oldest output request, removed.
    bool take(image_request& out);

  private:
    std::uint32_t max_length_;
    // Empty while its position and length are both 0.
    image_request current_;
    std::list<image_request> output_;
};
