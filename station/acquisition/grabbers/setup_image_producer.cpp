/*
 * Serves the live picture by cutting from the borrowed grabber at position 0; without a grabber
 * the image stays untouched.
 */
#include "station/acquisition/grabbers/setup_image_producer.h"

#include "station/acquisition/grabbers/grabber.h"

setup_image_producer::setup_image_producer(grabber* source) : grabber_(source) {}

bool setup_image_producer::produce(std::uint32_t, mem_buf_proxy* image, std::uint32_t* status)
{
    if (grabber_ != nullptr) {
        grabber_->extract(0, image, status);
    }
    return true;
}
