// An image producer for the display tests: answers as told with a given image, and counts.
#pragma once

#include <cstdint>

#include "station/acquisition/grabbers/image_producer.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"

class fake_producer : public image_producer
{
  public:
    bool produce(std::uint32_t id, mem_buf_proxy* image, std::uint32_t* status) override
    {
        ++calls;
        asked_id = id;
        if (status == nullptr || image == nullptr) {
            return false;
        }
        *status = 77;
        if (answer) {
            image->copy_from(picture);
        }
        return answer;
    }

    bool answer = true;
    mem_2D_buf picture;
    int calls = 0;
    std::uint32_t asked_id = 0;
};
