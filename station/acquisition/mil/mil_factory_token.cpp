/*
 * Holds the one factory in a pointer shared by all tokens. The create calls fill it only while it
 * is null, and destroy empties it. The user count decides nothing here: the last token to go does
 * not delete the factory.
 */
#include "station/acquisition/mil/mil_factory_token.h"

#include "station/acquisition/mil/truck_milfactory.h"

namespace {

mil_factory* the_factory = nullptr;
std::uint32_t token_users = 0;

} // namespace

mil_factory_token::mil_factory_token()
{
    ++token_users;
}

mil_factory_token::mil_factory_token(const mil_factory_token&)
{
    ++token_users;
}

mil_factory_token::~mil_factory_token()
{
    --token_users;
}

void mil_factory_token::create(bool gige)
{
    if (the_factory == nullptr) {
        the_factory = new truck_milfactory(gige);
    }
}

void mil_factory_token::create_default()
{
    if (the_factory == nullptr) {
        the_factory = new truck_milfactory();
    }
}

mil_factory* mil_factory_token::get() const
{
    return the_factory;
}

void mil_factory_token::destroy()
{
    delete the_factory;
    // Null lets a later create build a new factory and makes a second destroy harmless.
    the_factory = nullptr;
}

std::uint32_t mil_factory_token::users()
{
    return token_users;
}
