// One image request as it travels from the host link (or the test-request button) through the
// request server to its report: a packed plain record, copied freely between threads.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct image_request
{
    // 1 for the first (left) camera, 0 for the second (right) one.
    std::uint8_t side = 1;
    // Track position in 1/16 inch; the image position offset is added once, then the server
    // moves it to the start of the 384-unit image.
    std::int32_t position = 0;
    // Requested length in 1/16 inch (the host sends 16 bits).
    std::uint32_t length = 0;
    // The host's id: it names the image file and is reported back.
    std::uint32_t id = 0;
    // Set only by the grouping of sir_merger; read only when reporting a covered request.
    std::uint32_t covering_id = 0;
    std::uint32_t spare = 0;
    // Set once the image position offset has been added, so it is never added twice.
    std::uint8_t offset_applied = 0;
    // The host's position as sent (one form of its message) or the start of a merged window.
    std::uint32_t second_position = 0;
};
#pragma pack(pop)

static_assert(sizeof(image_request) == 26);
static_assert(offsetof(image_request, side) == 0);
static_assert(offsetof(image_request, position) == 1);
static_assert(offsetof(image_request, length) == 5);
static_assert(offsetof(image_request, id) == 9);
static_assert(offsetof(image_request, covering_id) == 13);
static_assert(offsetof(image_request, spare) == 17);
static_assert(offsetof(image_request, offset_applied) == 21);
static_assert(offsetof(image_request, second_position) == 22);
