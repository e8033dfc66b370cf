/*
 * Fires the close signal on close() and resets it on cleanup().
 */
#include "runtime/cmd_processor.h"

cmd_processor::~cmd_processor() = default;

void cmd_processor::cleanup()
{
    close_signal_.clear();
}

void cmd_processor::close() const
{
    close_signal_.fire();
}
