// The protocol handler's listener: forwards each host command to its target (the main
// dialog) on the calling thread, the host thread.
#pragma once

#include <cstdint>

class acq_target;
struct image_request;
struct msg_position_sync;

class acq_bridge
{
  public:
    // The target is borrowed and must outlive the bridge.
    explicit acq_bridge(acq_target* target);
    virtual ~acq_bridge();
    acq_bridge(const acq_bridge&) = delete;
    acq_bridge& operator=(const acq_bridge&) = delete;

    void host_reset();
    void report_status(std::int32_t count, std::uint32_t clock);
    bool map_position(msg_position_sync* body);
    void request_display(std::uint32_t image_id);
    void stop_acquisition();
    void simulation_on();
    void simulation_off();
    void request_image(image_request* request, std::uint32_t position, bool flag);
    void start_acquisition(const char16_t* name, bool run_direct);
    void set_line_scale(float scale);

  private:
    acq_target* target_; // not owned
};
