/*
 * Fixes the order of a task's steps: a failed open skips run but not close.
 */
#include "link/tsk.h"

namespace peltra {

void tsk::execute()
{
    if (open())
        run();
    close();
}

} // namespace peltra
