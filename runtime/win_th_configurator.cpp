/*
 * Holds the virtual destructor that lets configurators be deleted through this base.
 */
#include "runtime/win_th_configurator.h"

win_th_configurator::~win_th_configurator() = default;
