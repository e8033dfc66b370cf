/*
 * Anchors the virtual destructor, so configurators can be deleted by base pointer.
 */
#include "runtime/active_object_configurator.h"

active_object_configurator::~active_object_configurator() = default;
