// The ids of the requests whose images were stored during the current acquisition, so that a
// stored image can be displayed. One process-wide object (row 16 of the process objects),
// reached with process_global<stored_frame_registry>::get(); every operation locks for itself,
// so any thread may call: the report path adds, the user-interface thread asks and clears.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "runtime/sys_sync_object.h"

class stored_frame_registry
{
  public:
    stored_frame_registry();
    ~stored_frame_registry();
    stored_frame_registry(const stored_frame_registry&) = delete;
    stored_frame_registry& operator=(const stored_frame_registry&) = delete;

    void clear();
    bool contains(std::uint32_t id) const;
    void add(std::uint32_t id);

  private:
    struct sync_deleter
    {
        void operator()(Sys_SyncObject* p) const { Sys_SyncObject::DestroySyncObject(p); }
    };

    // Ids come from the host's wire, so any 32-bit value may arrive: a set of the ids stored,
    // not a bit per id up to the largest one.
    std::unordered_set<std::uint32_t> ids_;
    // Declared after the set: obtained once the set exists, given back before it goes.
    std::unique_ptr<Sys_SyncObject, sync_deleter> sync_;
};
