#include "station/acquisition/mil/mil_display.h"

#include "platform/imaging/imaging.h"

void mil_display::alloc(const mil_system_proxy& system)
{
    system_ = system;
    display_ = imaging::disp_alloc(system_.mil_id(), imaging::default_value, L"M_DEFAULT",
                                   imaging::display_init_window);
}

void mil_display::free()
{
    imaging::disp_free(display_);
    // Identifier 0 makes a second free harmless and the display report not allocated.
    display_ = 0;
    system_.set(nullptr);
}

bool mil_display::is_allocated() const
{
    return system_.is_allocated() && display_ != 0;
}
