/*
 * Anchors the virtual destructor through which owners delete their clones.
 */
#include "runtime/clonable_cmd.h"

clonable_cmd::~clonable_cmd() = default;
