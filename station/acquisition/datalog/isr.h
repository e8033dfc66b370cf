// The stateless facade of the latest data-log record: each operation copies under the
// holder's lock. Any thread. While the process declares no holder, set does nothing and get
// gives a zero record.
#pragma once

#include "station/acquisition/datalog/dc_record.h"

class isr
{
  public:
    virtual ~isr() = default;
    void set_record(const dc_record& record);
    dc_record get_record() const;
};
