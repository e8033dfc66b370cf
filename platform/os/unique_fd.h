// The operating-system layer's descriptor owner is the shared one, compiled in here as well.
#pragma once

#include "platform/fd/unique_fd.h"

namespace os {

using unique_fd = fd::unique_fd;

} // namespace os
