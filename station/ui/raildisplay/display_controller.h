// Shows the image of an id in the rail window: asks the current image producer for it and
// hands it to the rail frame. The main dialog creates it at system start and deletes it at
// system stop. GUI thread only.
#pragma once

#include <cstdint>

#include "station/core/images/mem_buf_proxy.h"

class image_producer;
class rail_frame;

class display_controller
{
  public:
    display_controller() = default;
    // Closes and deletes the frame; the image handle lets go of its image.
    virtual ~display_controller();
    display_controller(const display_controller&) = delete;
    display_controller& operator=(const display_controller&) = delete;

    // Closes and deletes the frame held so far, then owns the given one (null: none).
    void set_frame(rail_frame* frame);
    // Borrowed: the caller keeps the producer alive until it sets another one (or null) or
    // deletes this controller.
    void set_producer(image_producer* producer);
    // With a producer and a frame: shows the produced image of the id; nothing when the
    // producer has no image for it (the window keeps its content).
    void show(std::uint32_t id);

    rail_frame* frame() const { return frame_; }
    image_producer* producer() const { return producer_; }

  private:
    mem_buf_proxy image_;
    image_producer* producer_ = nullptr; // borrowed
    rail_frame* frame_ = nullptr;        // owned
};
