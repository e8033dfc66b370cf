/*
 * Keeps four process-wide atomics behind static accessors and fills two of them from the registry.
 * Each accessor is a single atomic access or loop, so no value is seen half written, but two
 * settings read in turn may stem from different moments. The recording count starts at zero and
 * changes only through recording_started and recording_stopped.
 */
#include "station/acquisition/mil/video_settings.h"

#include <atomic>
#include <string_view>

#include "station/core/registry/registry.h"

namespace {

std::atomic<bool> create_flag{false};
std::atomic<bool> compress_flag{true};
std::atomic<bool> compression_flag{false};
std::atomic<std::uint32_t> recordings_in_progress{0};

// The stored value, or the current one, written, when the value cannot be read.
std::uint32_t stored_or_current(std::u16string_view name, bool current)
{
    std::uint32_t value = 0;
    if (!registry_get_program_dword(name, value)) {
        value = current ? 1 : 0;
        registry_set_program_dword(name, value);
    }
    return value;
}

} // namespace

bool video_settings::create()
{
    return create_flag.load();
}

void video_settings::set_create(bool on)
{
    create_flag.store(on);
}

bool video_settings::compress()
{
    return compress_flag.load();
}

void video_settings::set_compress(bool on)
{
    compress_flag.store(on);
}

bool video_settings::compression_available()
{
    return compression_flag.load();
}

void video_settings::set_compression_available(bool on)
{
    compression_flag.store(on);
}

std::uint32_t video_settings::recordings()
{
    return recordings_in_progress.load();
}

void video_settings::recording_started()
{
    recordings_in_progress.fetch_add(1);
}

std::uint32_t video_settings::recording_stopped()
{
    // A plain decrement at zero would wrap to 0xFFFFFFFF, so zero is left alone. A failed exchange
    // reloads now and tries again; from 2 the call returns 1.
    std::uint32_t now = recordings_in_progress.load();
    while (now != 0 && !recordings_in_progress.compare_exchange_weak(now, now - 1)) {
    }
    return now == 0 ? 0 : now - 1;
}

bool load_video_settings(std::uint8_t allowed)
{
    const std::uint32_t create = stored_or_current(u"VideoCreate", video_settings::create());
    // The permission masks only the flag: a stored 1 with allowed 0 gives false and stays 1 in the
    // registry.
    video_settings::set_create(allowed != 0 && create != 0);
    const std::uint32_t compress = stored_or_current(u"VideoCompress", video_settings::compress());
    video_settings::set_compress(compress != 0);
    return true;
}
