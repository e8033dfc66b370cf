// A locked list of time-position records: producers add copies from any thread; the
// recorder's thread takes them under the same lock.
#pragma once

#include <cstddef>
#include <list>
#include <memory>

#include "runtime/locker.h"
#include "station/acquisition/requests/time_pos_report.h"

class tpr_container
{
  public:
    tpr_container() = default;
    virtual ~tpr_container();
    tpr_container(const tpr_container&) = delete;
    tpr_container& operator=(const tpr_container&) = delete;

    // Keeps a copy of the record. Takes the lock.
    void add(const time_pos_report& record);
    // Take and release the lock around count and take.
    void lock() const;
    void unlock() const;
    std::size_t count() const { return records_.size(); }
    // The oldest record, now the caller's; null when empty. The caller holds the lock.
    std::unique_ptr<time_pos_report> take();
    // Takes the lock.
    void clear();

  private:
    std::list<std::unique_ptr<time_pos_report>> records_; // guarded by lock_
    Locker lock_;
};
