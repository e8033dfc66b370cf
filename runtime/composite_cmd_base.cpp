/*
 * Defines the virtual destructor of the abstract composite command out of line.
 */
#include "runtime/composite_cmd_base.h"

composite_cmd_base::~composite_cmd_base() = default;
