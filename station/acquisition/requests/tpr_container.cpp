/*
 * Hands time-position records from one thread to another as a first-in, first-out queue that owns
 * a clone of each.
 */
#include "station/acquisition/requests/tpr_container.h"

#include "runtime/auto_locker.h"

tpr_container::~tpr_container()
{
    clear();
}

void tpr_container::add(const time_pos_report& record)
{
    // Cloning comes before the lock, so the lock is held just for the insertion.
    auto copy = std::unique_ptr<time_pos_report>(record.clone());
    auto_locker hold(&lock_);
    records_.push_back(std::move(copy));
}

void tpr_container::lock() const
{
    lock_.Lock();
}

void tpr_container::unlock() const
{
    lock_.Unlock();
}

std::unique_ptr<time_pos_report> tpr_container::take()
{
    if (records_.empty())
        return nullptr;
    std::unique_ptr<time_pos_report> r = std::move(records_.front());
    records_.pop_front();
    return r;
}

void tpr_container::clear()
{
    auto_locker hold(&lock_);
    records_.clear();
}
