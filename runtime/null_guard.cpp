/*
 * Both calls succeed at once and keep no state, so their order and pairing do not matter.
 */
#include "runtime/null_guard.h"

null_guard::~null_guard() = default;

bool null_guard::Lock() const
{
    return true;
}

bool null_guard::Unlock() const
{
    return true;
}
