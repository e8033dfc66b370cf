/*
 * Ties digitizers to their proxies and puts displays on the host system. Making and releasing a
 * digitizer is left to the derived factory; this base owns the host system and fills or empties
 * the proxy. A proxy that already holds a digitizer keeps it.
 */
#include "station/acquisition/mil/mil_factory.h"

#include "station/acquisition/grabbers/proxy_digitizer.h"
#include "station/acquisition/mil/host_milsystem.h"
#include "station/acquisition/mil/mil_display.h"

mil_factory::mil_factory() : host_(new host_milsystem)
{
    host_proxy_.set(host_);
}

mil_factory::~mil_factory()
{
    // set calls release on the host system, so the proxy has to let go before the delete.
    host_proxy_.set(nullptr);
    delete host_;
}

std::uint64_t mil_factory::attach(proxy_digitizer& proxy, std::uint8_t index, bool gige)
{
    return attach_digitizer(proxy, index, gige);
}

std::uint64_t mil_factory::attach_digitizer(proxy_digitizer& proxy, std::uint8_t index, bool gige)
{
    if (proxy.target() != nullptr) {
        return 0;
    }
    std::uint64_t identifier = 0;
    proxy.set_target(create_digitizer(index, &identifier, gige));
    return identifier;
}

void mil_factory::detach_digitizer(proxy_digitizer& proxy)
{
    if (proxy.target() != nullptr) {
        release_digitizer(proxy.target());
        proxy.set_target(nullptr);
    }
}

void mil_factory::alloc_display(mil_display& display)
{
    display.alloc(host_proxy_);
}

void mil_factory::free_display(mil_display& display)
{
    display.free();
}
