// What the rail display asks for the image it is to show: the live set-up image of a camera
// or a stored image read back from its file. Used on the user-interface thread only.
#pragma once

#include <cstdint>

class mem_buf_proxy;

class image_producer
{
  public:
    virtual ~image_producer() = default;

    // Fills the image for the id; true when it was filled.
    virtual bool produce(std::uint32_t id, mem_buf_proxy* image, std::uint32_t* status) = 0;
};
