// The process-wide AVI recording settings. VideoCreate and VideoCompress are read and written
// on the user-interface thread (main dialog, options dialog); the recorders read them when a
// recording starts and keep the count of recordings in progress. Atomic, so any thread may
// read them.
#pragma once

#include <cstdint>

class video_settings
{
  public:
    // Record AVI files; false at load.
    static bool create();
    static void set_create(bool on);
    // Store compressed pictures; true at load.
    static bool compress();
    static void set_compress(bool on);
    // The camera system can compress; set by each recorder's init.
    static bool compression_available();
    static void set_compression_available(bool on);
    // Recorders currently recording.
    static std::uint32_t recordings();
    // Counting a recording in and out; stopped returns the count left.
    static void recording_started();
    static std::uint32_t recording_stopped();
};

// From the main dialog's system start, with the configuration file's Video/Enable value: reads
// "VideoCreate" and "VideoCompress" from the registry (writing the current values where they
// cannot be read); recording needs both the configuration and the registry. Always true.
bool load_video_settings(std::uint8_t allowed);
