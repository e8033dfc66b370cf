#include "station/acquisition/mil/host_milfactory.h"

#include "station/acquisition/mil/host_milsystem.h"
#include "station/acquisition/mil/sim_digitizer.h"

namespace {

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

void host_milfactory::detach_digitizer(proxy_digitizer& proxy)
{
    detach_shared(proxy);
}

void host_milfactory::free_display(mil_display& display)
{
    free_display_shared(display);
}

void host_milfactory::alloc_display(mil_display& display)
{
    alloc_display_shared(display);
}

std::uint64_t host_milfactory::attach(proxy_digitizer& proxy, std::uint8_t index, bool gige)
{
    return attach_shared(proxy, index, gige);
}

digitizer* host_milfactory::create_sim_digitizer()
{
    return new sim_digitizer(simulated_digitizers++);
}
