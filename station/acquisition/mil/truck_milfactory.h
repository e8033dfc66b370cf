// The factory the station uses: GigE Vision cameras or the frame grabber, chosen at
// construction. User-interface thread only.
#pragma once

#include <cstdint>

#include "station/acquisition/mil/mil_factory.h"

class truck_milsystem;

class truck_milfactory : public mil_factory
{
  public:
    // The frame grabber.
    truck_milfactory();
    explicit truck_milfactory(bool gige);
    // Frees the camera system; the base then frees the application context.
    ~truck_milfactory() override;

    digitizer* create_digitizer(std::uint8_t index, std::uint64_t* identifier, bool gige) override;
    void release_digitizer(digitizer* d) override;

    std::uint32_t digitizers_created() const { return count_; }

  private:
    digitizer* create_gige(std::uint64_t* identifier);
    digitizer* create_frame_grabber(std::uint64_t* identifier);
    digitizer* finish(std::uint64_t digitizer_id, std::uint64_t* identifier);

    truck_milsystem* camera_;
    std::uint32_t count_ = 0;
    std::uint64_t left_ = 0;
    std::uint64_t right_ = 0;
};
