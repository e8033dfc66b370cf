// The way to the one process-wide imaging-library factory: create it, get it, destroy it.
// Tokens are counted users; user-interface thread only.
#pragma once

#include <cstdint>

class mil_factory;

class mil_factory_token
{
  public:
    mil_factory_token();
    mil_factory_token(const mil_factory_token&);
    mil_factory_token& operator=(const mil_factory_token&) = default;
    ~mil_factory_token();

    // Builds the factory for the interface only when none exists.
    void create(bool gige);
    // The frame-grabber factory, only when none exists.
    void create_default();
    // Null when none exists.
    mil_factory* get() const;
    void destroy();

    static std::uint32_t users();
};
