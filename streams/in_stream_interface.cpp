/*
 * Defines the virtual destructor through which extraction streams can be destroyed
 * polymorphically.
 */
#include "streams/in_stream_interface.h"

in_stream_interface::~in_stream_interface() = default;
