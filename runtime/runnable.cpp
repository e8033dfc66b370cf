/*
 * Checks the close event's handle once, at construction, so a Runnable without one never comes to
 * exist.
 */
#include "runtime/runnable.h"

namespace {

void require_handle(const win_sig& s)
{
    if (!static_cast<void*>(s))
        throw -1;
}

} // namespace

Runnable::Runnable()
{
    require_handle(close_);
}

// Delegates to the default constructor, so the copy's new event is checked too.
Runnable::Runnable(const Runnable&) : Runnable() {}

Runnable::~Runnable() = default;

void Runnable::Close() const
{
    close_.fire();
}
