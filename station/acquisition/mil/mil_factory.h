// Creates the two camera digitizers (left and right rail) and the displays, and owns the
// library's application context and the camera system while it exists. One process-wide
// factory, reached through mil_factory_token; user-interface thread only, no lock.
#pragma once

#include <cstdint>

#include "station/acquisition/mil/mil_system_proxy.h"

class digitizer;
class host_milsystem;
class mil_display;
class proxy_digitizer;

class mil_factory
{
  public:
    mil_factory();
    // Frees the application context (after the derived factory has freed its system).
    virtual ~mil_factory();
    mil_factory(const mil_factory&) = delete;
    mil_factory& operator=(const mil_factory&) = delete;

    // The index is not consulted: the order of the requests decides the camera. Null when no
    // further digitizer can be made.
    virtual digitizer* create_digitizer(std::uint8_t index, std::uint64_t* identifier,
                                        bool gige) = 0;
    virtual void release_digitizer(digitizer* d) = 0;
    // Releases the proxy's digitizer, if it holds one, and leaves it without.
    virtual void detach_digitizer(proxy_digitizer& proxy);
    virtual void free_display(mil_display& display);
    // On the host system.
    virtual void alloc_display(mil_display& display);
    // The same as attach_digitizer.
    virtual std::uint64_t attach(proxy_digitizer& proxy, std::uint8_t index, bool gige);

    // When the proxy holds none, it gets a new digitizer; the identifier the factory reported,
    // 0 when the proxy held one already.
    std::uint64_t attach_digitizer(proxy_digitizer& proxy, std::uint8_t index, bool gige);

    const mil_system_proxy& host_system() const { return host_proxy_; }
    const mil_system_proxy& camera_system() const { return camera_proxy_; }

  protected:
    host_milsystem* host_;
    mil_system_proxy host_proxy_;
    mil_system_proxy camera_proxy_;
};
