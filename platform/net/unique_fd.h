// The socket layer's descriptor owner is the shared one, compiled into libPeltra64.so, which
// links nothing of the station.
#pragma once

#include "platform/fd/unique_fd.h"

namespace net {

using unique_fd = fd::unique_fd;

} // namespace net
