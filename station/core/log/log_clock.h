// The local wall-clock time as the session log stamps and names with it; tests give a clock
// of their own. Any thread.
#pragma once

struct log_time
{
    int year = 2000; // four digits
    int month = 1;   // 1-12
    int day = 1;     // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class log_clock
{
  public:
    virtual ~log_clock() = default;
    virtual log_time now() const = 0;

    // The system's local time; lives for the whole process.
    static const log_clock& local();
};
