// The two cameras' grabbers with a naming record, for cutting a request's image straight out
// of a grabber outside the request server. Nothing in the station uses it yet. One thread at a
// time; the grabbers are reached through their own proxies, which lock.
#pragma once

#include <cstdint>

#include "station/acquisition/imagefiles/image_name_record.h"
#include "station/acquisition/requests/image_request.h"

class grabber;

class grabber_pair
{
  public:
    // The grabber kind of the first camera.
    static constexpr std::uint32_t first_camera_kind = 3;

    // Kind 3 makes g the first camera's grabber, any other kind the second's. Not owned: g
    // must outlive its use here.
    void set_grabber(grabber* g, std::uint32_t kind);

    // Cuts the request's image, centred to 384 units like a served image, out of the grabber
    // of its side (the first unless side is 0). True when the grabber delivered the whole
    // stretch; false also when that side has no grabber.
    bool grab(image_request request);
    // The same; the number is not used.
    bool grab(image_request request, std::uint32_t);

    const image_name_record& record() const { return record_; }

  private:
    grabber* first_ = nullptr;  // not owned
    grabber* second_ = nullptr; // not owned
    image_name_record record_;
};
