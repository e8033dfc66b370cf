/*
 * Anchors the virtual destructor through which signals can be deleted by base pointer.
 */
#include "runtime/win_sig_base.h"

win_sig_base::~win_sig_base() = default;
