/*
 * Holds one imaging system whose id is 0 while none is allocated, so a repeated alloc() or free()
 * does nothing.
 */
#include "station/acquisition/mil/truck_milsystem.h"

#include "platform/imaging/imaging.h"

namespace {

// Shared by all instances and only a tally: reaching 0 frees no system.
std::uint32_t truck_references = 0;

} // namespace

void truck_milsystem::free()
{
    if (system_ != 0) {
        imaging::system_free(system_);
        system_ = 0;
    }
}

void truck_milsystem::alloc(bool gige)
{
    if (system_ == 0) {
        system_ = imaging::system_alloc(imaging::default_value,
                                        gige ? L"M_SYSTEM_GIGE_VISION" : L"M_SYSTEM_SOLIOS", 0,
                                        imaging::default_value);
    }
}

void truck_milsystem::add_ref()
{
    ++truck_references;
}

void truck_milsystem::release()
{
    --truck_references;
}

std::uint32_t truck_milsystem::references()
{
    return truck_references;
}
