/*
 * Passes records to and from the shared holder; get_record() fills a local copy, so callers read
 * it without holding the lock.
 */
#include "station/acquisition/datalog/isr.h"

#include "station/acquisition/datalog/isr_impl.h"
#include "station/core/globals/locked_global.h"

void isr::set_record(const dc_record& record)
{
    locked_global<isr_impl>::call([&](isr_impl& holder) { holder.set_record(record); });
}

dc_record isr::get_record() const
{
    dc_record record{};
    locked_global<isr_impl>::call([&](isr_impl& holder) { record = holder.get_record(); });
    return record;
}
