// Test support: waits on one signal through the runtime's own dispatcher, so a test sees a
// signal exactly as a command thread does.
#pragma once

#include "runtime/win_dispatcher.h"
#include "runtime/win_sig.h"

// True when s is set within ms (0xFFFFFFFF waits for ever).
inline bool fired_within(const win_sig& s, unsigned long ms)
{
    win_dispatcher d;
    d.add(s);
    return d.select(ms) == 0;
}
