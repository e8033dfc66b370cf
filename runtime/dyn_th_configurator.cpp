/*
 * Defines the virtual destructor of the abstract tagged command set out of line.
 */
#include "runtime/dyn_th_configurator.h"

dyn_th_configurator::~dyn_th_configurator() = default;
