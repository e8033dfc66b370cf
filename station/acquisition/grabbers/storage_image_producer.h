// Stored images read back from their raw files for display: only ids that the stored-frame
// registry holds (the images served in the current acquisition), from the current session's
// img folder under the request path's file name. User-interface thread only.
#pragma once

#include "station/acquisition/grabbers/image_producer.h"

class storage_image_producer : public image_producer
{
  public:
    // False, the image untouched, for an id not stored (or no stored-frame registry), a
    // missing or unreadable file, or a header whose size is not a stored image's (512 wide,
    // 1 to 65,500 lines). A file shorter than its header claims gives true, the missing
    // pixels 0. The status is not written.
    bool produce(std::uint32_t id, mem_buf_proxy* image, std::uint32_t* status) override;
};
