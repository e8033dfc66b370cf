/*
 * Defines the destructor out of line, giving the interface's vtable one home.
 */
#include "streams/out_stream_interface.h"

out_stream_interface::~out_stream_interface() = default;
