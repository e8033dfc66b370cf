// One waiting JPEG conversion: the id of a served image and the paths of its raw file and its
// JPEG copy. Belongs to the convert_image_cmd that holds it.
#pragma once

#include <cstdint>
#include <filesystem>

struct convert_job
{
    // Fixes the paths from the session folders current now, once: a job that has its paths
    // keeps them, so a job made in one session is converted in that session's folders even
    // when another session has opened since. False when no paths could be made.
    bool make_paths();

    std::uint32_t id = 0;
    std::filesystem::path raw_path;  // empty until made
    std::filesystem::path jpeg_path; // empty until made
};
