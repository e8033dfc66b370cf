#include "station/acquisition/grabbers/digitizer.h"

#include "station/acquisition/grabbers/grabber.h"
#include "station/core/images/_matrix_2D.h"

// An invalid frame is dropped: pasted into an image it would empty it.
void digitizer::deliver(const _matrix_2D& frame)
{
    if (grabber_ != nullptr && frame.valid()) {
        grabber_->add_frame(frame);
    }
}
