// The receiver of image-request outcomes: the one place where the acquisition service calls into
// the application shell (the main dialog implements it). Called on the merger-poll and the
// request-serve threads, never on the user-interface thread, one report at a time per thread;
// implementations must be safe against both threads at once.
#pragma once

#include <cstdint>

class report_target
{
  public:
    virtual ~report_target() = default;

    // The request was not served and will not be.
    virtual void report_failed(std::uint32_t id) = 0;
    // The request's image was stored; position is the centre of the stored image (1/16 inch).
    virtual void report_served(std::uint32_t id, std::int32_t position) = 0;
    // The request is answered by the image of the request covering_id.
    virtual void report_covered(std::uint32_t id, std::uint32_t covering_id) = 0;
};
