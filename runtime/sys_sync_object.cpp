/*
 * Creates and deletes the lock inside the library; the protected destructor sends callers through
 * DestroySyncObject.
 */
#include "runtime/sys_sync_object.h"

#include "runtime/sys_crs.h"

Sys_SyncObject::~Sys_SyncObject() = default;

Sys_SyncObject* Sys_SyncObject::GetSyncObject()
{
    return new Sys_CRS;
}

void Sys_SyncObject::DestroySyncObject(Sys_SyncObject* p)
{
    delete p;
}
