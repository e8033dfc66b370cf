/*
 * Forwards to the recursive mutex, whose failures surface as exceptions, not as a false result.
 */
#include "runtime/sys_crs.h"

Sys_CRS::~Sys_CRS() = default;

bool Sys_CRS::Lock(unsigned long) const
{
    mutex_.lock();
    return true;
}

bool Sys_CRS::Unlock() const
{
    mutex_.unlock();
    return true;
}
