/*
 * Supplies the defaults: initialize accepts the launch and cleanup does nothing.
 */
#include "runtime/thread_context_i.h"

thread_context_i::~thread_context_i() = default;

bool thread_context_i::initialize()
{
    return true;
}

void thread_context_i::cleanup() {}
