// The work of an Executor: Init, Run and Done run on the executor's thread; Close() is the one
// call that reaches a running runnable from outside.
#pragma once

#include "runtime/tholm_export.h"
#include "runtime/win_sig.h"

class THOLM64_API Runnable
{
  public:
    // Each runnable, a copy included, has its own close event. Throws int -1 when the event
    // cannot be made.
    Runnable();
    Runnable(const Runnable& other);
    // Keeps the own close event.
    Runnable& operator=(const Runnable&) { return *this; }
    virtual ~Runnable();

    // false skips Run().
    virtual bool Init() = 0;
    // The work; its result is the thread's exit code. Expected to return once the close
    // event is set.
    virtual unsigned long Run() = 0;
    // Runs last, after Run() or after a failed Init().
    virtual void Done() = 0;
    // Sets the close event.
    virtual void Close() const;

  protected:
    const win_sig& close_event() const { return close_; }

  private:
    win_sig close_;
};
