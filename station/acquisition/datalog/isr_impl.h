// The holder of the latest start or request record, which the monitor shows. One
// process-wide instance, a locked_global reached through isr.
#pragma once

#include "station/acquisition/datalog/dc_record.h"

class isr_impl
{
  public:
    void set_record(const dc_record& record) { record_ = record; }
    dc_record get_record() const { return record_; }

  private:
    dc_record record_{};
};
