/*
 * Passes each call on to the target digitizer; without one, commands do nothing and is_running
 * answers false.
 */
#include "station/acquisition/grabbers/proxy_digitizer.h"

void proxy_digitizer::start()
{
    if (target_ != nullptr) {
        target_->start();
    }
}

void proxy_digitizer::stop()
{
    if (target_ != nullptr) {
        target_->stop();
    }
}

void proxy_digitizer::attach_grabber(::grabber* target)
{
    // The grabber goes to the target; this call leaves the proxy's own grabber_ unchanged.
    if (target_ != nullptr) {
        target_->attach_grabber(target);
    }
}

bool proxy_digitizer::is_running()
{
    return target_ != nullptr && target_->is_running();
}
