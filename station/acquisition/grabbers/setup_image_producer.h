// The live image of the camera being adjusted: whatever the grabber it was built over (the
// chosen camera's proxy_grabber) cuts. User-interface thread only.
#pragma once

#include "station/acquisition/grabbers/image_producer.h"

class grabber;

class setup_image_producer : public image_producer
{
  public:
    // The grabber is borrowed and must outlive the producer.
    explicit setup_image_producer(grabber* source);

    // True whatever the grabber answered; the id is ignored.
    bool produce(std::uint32_t id, mem_buf_proxy* image, std::uint32_t* status) override;

  private:
    grabber* grabber_;
};
