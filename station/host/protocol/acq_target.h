// What the host's commands are carried out on: the main dialog implements it. Called on the
// host thread through acq_bridge.
#pragma once

#include <cstdint>

struct image_request;
struct msg_position_sync;

class acq_target
{
  public:
    virtual ~acq_target() = default;

    // The host session is lost.
    virtual void host_reset() = 0;
    // A status request; the target answers through the host link before it returns.
    virtual void report_status(std::int32_t count, std::uint32_t clock) = 0;
    // Takes the host's clock sample from body->clock and puts the station's milliseconds in its
    // place; true when the sample was accepted.
    virtual bool map_position(msg_position_sync* body) = 0;
    virtual void request_display(std::uint32_t image_id) = 0;
    virtual void stop_acquisition() = 0;
    virtual void set_simulation(bool on) = 0;
    // The request is valid only during the call.
    virtual void request_image(image_request* request, std::uint32_t position, bool flag) = 0;
    // name: the host's session name as text, zero-terminated UTF-16, valid during the call;
    // anything made of it on disk goes through the data folders' name cleaning.
    virtual void start_acquisition(const char16_t* name, bool run_direct) = 0;
    virtual void set_line_scale(float scale) = 0;
};
