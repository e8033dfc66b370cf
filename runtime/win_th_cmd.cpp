/*
 * Routes the general clone() to clone_win_th_cmd(), so a concrete command implements one copy
 * routine.
 */
#include "runtime/win_th_cmd.h"

win_th_cmd::~win_th_cmd() = default;

clonable_cmd* win_th_cmd::clone() const
{
    return clone_win_th_cmd();
}
