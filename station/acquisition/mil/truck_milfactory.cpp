/*
 * Creates the left and then the right digitizer on one shared camera system, each configured from
 * a DCF file and wrapped in a mil_digitizer. count_ links the steps: the create functions read it
 * to pick the side, finish() reads it again, and create_digitizer() raises it afterwards.
 */
#include "station/acquisition/mil/truck_milfactory.h"

#include <filesystem>

#include "platform/imaging/imaging.h"
#include "station/acquisition/mil/mil_digitizer.h"
#include "station/acquisition/mil/truck_milsystem.h"
#include "station/core/folders/file_system.h"

namespace {

constexpr std::int64_t grab_mode_asynchronous = 2;
constexpr std::int64_t grab_timeout_infinite = -1;
constexpr std::int64_t first_channel = 3;
constexpr std::int64_t sync_on = 1;

std::string camera_file(const char* name)
{
    return (file_system().dcf_dir() / (std::string(name) + ".dcf")).string();
}

void control(std::uint64_t digitizer, std::int64_t what, std::int64_t value)
{
    imaging::dig_control(digitizer, what, value);
}

} // namespace

truck_milfactory::truck_milfactory() : truck_milfactory(false) {}

truck_milfactory::truck_milfactory(bool gige) : camera_(new truck_milsystem)
{
    // The proxy needs its target before alloc() is called through it.
    camera_proxy_.set(camera_);
    host_proxy_.alloc(gige);
    camera_proxy_.alloc(gige);
}

truck_milfactory::~truck_milfactory()
{
    // Frees through the proxy while camera_ still exists, then detaches the proxy before the
    // delete, so the base destructor finds no dangling pointer.
    camera_proxy_.free();
    host_proxy_.free();
    camera_proxy_.set(nullptr);
    delete camera_;
    count_ = 0;
    left_ = 0;
    right_ = 0;
}

// The index is ignored: order of creation decides the side. The gige argument picks the path for
// this call.
digitizer* truck_milfactory::create_digitizer(std::uint8_t, std::uint64_t* identifier, bool gige)
{
    digitizer* made = gige ? create_gige(identifier) : create_frame_grabber(identifier);
    // Raised only now, because finish() takes a count of 1 to mean the right side.
    ++count_;
    return made;
}

digitizer* truck_milfactory::create_gige(std::uint64_t* identifier)
{
    // Two cameras at most; a further request gets nullptr and allocates nothing.
    if (count_ > 1) {
        return nullptr;
    }
    const bool left = count_ == 0;
    std::uint64_t& id = left ? left_ : right_;
    id = imaging::dig_alloc(camera_proxy_.mil_id(), left ? L"CameraLeft" : L"CameraRight",
                            camera_file(left ? "gige_left" : "gige_right"),
                            imaging::digitizer_init_gige);
    return finish(id, identifier);
}

digitizer* truck_milfactory::create_frame_grabber(std::uint64_t* identifier)
{
    if (count_ > 1) {
        return nullptr;
    }
    const bool left = count_ == 0;
    std::uint64_t& id = left ? left_ : right_;
    // The count doubles as the device number: 0 for left, 1 for right. Both use the same DCF.
    id = imaging::dig_alloc(camera_proxy_.mil_id(), static_cast<imaging::mil_int>(count_),
                            camera_file("HEL_512"), imaging::default_value);
    if (left) {
        control(id, imaging::digitizer_control_channel, first_channel);
        control(id, imaging::digitizer_control_sync, sync_on);
    }
    return finish(id, identifier);
}

digitizer* truck_milfactory::finish(std::uint64_t digitizer_id, std::uint64_t* identifier)
{
    control(digitizer_id, imaging::digitizer_control_grab_mode, grab_mode_asynchronous);
    control(digitizer_id, imaging::digitizer_control_grab_timeout, grab_timeout_infinite);
    auto* made = new mil_digitizer(digitizer_id, count_ == 1);
    // Callers that do not need the id may pass null.
    if (identifier != nullptr) {
        *identifier = digitizer_id;
    }
    made->set_system(camera_proxy_);
    return made;
}

void truck_milfactory::release_digitizer(digitizer* d)
{
    --count_;
    delete d;
}
