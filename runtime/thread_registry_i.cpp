/*
 * Gives the registry interface its out-of-line virtual destructor, needed for deletion through a
 * base pointer.
 */
#include "runtime/thread_registry_i.h"

thread_registry_i::~thread_registry_i() = default;
