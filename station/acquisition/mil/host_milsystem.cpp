/*
 * Ties one imaging application to each object's lifetime and keeps a single reference count for
 * all objects.
 */
#include "station/acquisition/mil/host_milsystem.h"

#include "platform/imaging/imaging.h"

namespace {

std::uint32_t host_references = 0;

} // namespace

host_milsystem::host_milsystem()
    : application_(imaging::app_alloc(L"M_DEFAULT", imaging::default_value))
{
}

host_milsystem::~host_milsystem()
{
    imaging::app_free(application_);
}

std::uint64_t host_milsystem::id() const
{
    return imaging::host_system;
}

void host_milsystem::add_ref()
{
    ++host_references;
}

// Only the count changes: reaching zero frees nothing, as the application goes with the
// destructor.
void host_milsystem::release()
{
    --host_references;
}

std::uint32_t host_milsystem::references()
{
    return host_references;
}
