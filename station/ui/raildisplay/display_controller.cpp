/*
 * Takes an id to the current producer and, when that yields an image, on to the owned frame.
 */
#include "station/ui/raildisplay/display_controller.h"

#include "station/acquisition/grabbers/image_producer.h"
#include "station/ui/raildisplay/rail_frame.h"

display_controller::~display_controller()
{
    set_frame(nullptr);
}

void display_controller::set_frame(rail_frame* frame)
{
    // Setting the held frame again changes nothing. A different one is closed before deletion,
    // because the frame's destructor leaves an existing window open.
    if (frame_ != nullptr && frame_ != frame) {
        frame_->close_window();
        delete frame_;
    }
    frame_ = frame;
}

void display_controller::set_producer(image_producer* producer)
{
    producer_ = producer;
}

void display_controller::show(std::uint32_t id)
{
    if (producer_ == nullptr || frame_ == nullptr) {
        return;
    }
    // The producer's status word means nothing to the display.
    std::uint32_t status = 0;
    if (producer_->produce(id, &image_, &status)) {
        frame_->show_image(image_, id);
    }
}
