/*
 * Anchors the virtual destructor, so parameters can be deleted by base pointer.
 */
#include "runtime/cmd_param_i.h"

cmd_param_i::~cmd_param_i() = default;
