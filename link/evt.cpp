/*
 * Creates the event on construction and closes it only if valid.
 */
#include "link/evt.h"

namespace peltra {

evt::evt()
{
    event_.create();
}

evt::~evt()
{
    if (event_.valid())
        event_.close();
}

} // namespace peltra
