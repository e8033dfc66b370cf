/*
 * Holds only the out-of-line destructor; set_param stays pure, so derived classes must supply it.
 */
#include "runtime/parameterized_cmd.h"

parameterized_cmd::~parameterized_cmd() = default;
