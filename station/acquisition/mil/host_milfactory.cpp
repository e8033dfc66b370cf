/*
 * Keeps the camera proxy set to the host system while the factory lives, and creates and deletes
 * simulated digitizers.
 */
#include "station/acquisition/mil/host_milfactory.h"

#include "station/acquisition/mil/host_milsystem.h"
#include "station/acquisition/mil/sim_digitizer.h"

namespace {

// Shared by all factories and never lowered, so releasing a digitizer does not free its number.
std::uint32_t simulated_digitizers = 0;

} // namespace

host_milfactory::host_milfactory()
{
    camera_proxy_.set(host_);
}

host_milfactory::~host_milfactory()
{
    camera_proxy_.set(nullptr);
}

void host_milfactory::release_digitizer(digitizer* d)
{
    delete d;
}

digitizer* host_milfactory::create_sim_digitizer()
{
    return new sim_digitizer(simulated_digitizers++);
}
