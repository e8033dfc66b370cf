/*
 * Anchors the virtual destructor, so signals can be deleted by base pointer.
 */
#include "runtime/abstract_signal.h"

abstract_signal::~abstract_signal() = default;
