/*
 * Defines the destructor, which leaves the context alone because the record does not own it.
 */
#include "runtime/thread_engine_m.h"

thread_engine_m::~thread_engine_m() = default;
