/*
 * Hands string lookups to the catalogue it owns; an unknown id gives an empty string.
 */
#include "station/ui/language/catalogue_string_source.h"

catalogue_string_source::catalogue_string_source(language_catalogue catalogue)
    : catalogue_(std::move(catalogue))
{
}

std::string catalogue_string_source::text(std::uint32_t id) const
{
    return catalogue_.text(id);
}
