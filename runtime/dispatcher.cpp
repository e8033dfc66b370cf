/*
 * Defines the virtual destructor of the abstract wait interface out of line.
 */
#include "runtime/dispatcher.h"

dispatcher::~dispatcher() = default;
