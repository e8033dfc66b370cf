// A task run by one channel thread: open what it needs, run until stopped or finished, close.
// stop may be called from any thread; the rest runs on the task's thread.
#pragma once

namespace peltra {

class tsk
{
  public:
    virtual ~tsk() = default;
    // Asks a running run to end; a stop before open makes open refuse.
    virtual void stop() = 0;
    virtual bool open() = 0;
    virtual void run() = 0;
    virtual void close() = 0;

    // open, run when it opened, close in every case.
    void execute();
};

} // namespace peltra
