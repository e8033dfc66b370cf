/*
 * Anchors the virtual destructor through which commands are deleted by base pointer.
 */
#include "runtime/abstract_cmd.h"

abstract_cmd::~abstract_cmd() = default;
