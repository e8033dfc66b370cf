// The string source of the station over a loaded language catalogue. Read-only, any thread.
#pragma once

#include "station/core/texts/string_source.h"
#include "station/ui/language/language_catalogue.h"

class catalogue_string_source : public string_source
{
  public:
    explicit catalogue_string_source(language_catalogue catalogue);

    std::string text(std::uint32_t id) const override;
    const language_catalogue& catalogue() const { return catalogue_; }

  private:
    language_catalogue catalogue_;
};
