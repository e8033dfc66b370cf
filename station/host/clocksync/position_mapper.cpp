/*
 * Translates a host count into a station count by way of the two clocks. Each side has a list of
 * pairs, x a clock time and y a count, newest first and under its own lock; the locks are taken
 * one after the other, never nested. Mapping also needs the clock offset statistics of the base
 * class, and gives its input back when a step has no usable answer.
 */
#include "station/host/clocksync/position_mapper.h"

#include <iterator>
#include <optional>

#include "runtime/auto_locker.h"
#include "runtime/sys_sync_object.h"

namespace {

// Pairs older than this many counts behind the newest are forgotten.
constexpr std::uint32_t kept_span = 12800;

using pair_list = std::list<position_pair>;
using key_fn = std::uint32_t (*)(const position_pair&);

std::uint32_t by_x(const position_pair& p)
{
    return p.x;
}

std::uint32_t by_y(const position_pair& p)
{
    return p.y;
}

// Equal counts replace the newest pair, so neighbours do not share a y. Old pairs leave from the
// back, which relies on counts arriving in rising order: a newest y of 13000 drops those below
// 200. Up to 12800 nothing is dropped, as the unsigned subtraction would wrap.
void insert_newest(pair_list& list, const position_pair& p)
{
    if (!list.empty() && list.front().y == p.y)
        list.front() = p;
    else
        list.push_front(p);
    if (p.y > kept_span)
        while (!list.empty() && list.back().y < p.y - kept_span)
            list.pop_back();
}

// The value at key v on the line through the pairs around v (by key), read with value; the
// newest two when v lies past the newest.
std::optional<double> interpolate(const pair_list& list, std::uint32_t v, key_fn key, key_fn value)
{
    const position_pair* upper = nullptr;
    const position_pair* lower = nullptr;
    for (const position_pair& p : list) {
        if (key(p) > v) {
            upper = &p;
            continue;
        }
        lower = &p;
        break;
    }
    // At or past the newest pair, the line through the newest two is extended: with (200, 20) and
    // (100, 10), y 30 gives x 300.
    if (lower == &list.front() && list.size() > 1) {
        upper = &list.front();
        lower = &*std::next(list.begin());
    }
    if (lower && key(*lower) == v)
        return value(*lower);
    // Reached when v is older than every pair, or past a lone one.
    if (!lower || !upper)
        return std::nullopt;
    if (key(*upper) == v)
        return value(*upper);
    if (key(*upper) == key(*lower))
        return std::nullopt;
    return double(value(*lower)) + (double(v) - double(key(*lower))) *
                                       (double(value(*upper)) - double(value(*lower))) /
                                       (double(key(*upper)) - double(key(*lower)));
}

bool within(double v, double low, double high)
{
    return v >= low && v <= high;
}

} // namespace

position_mapper::position_mapper()
    : station_lock_(Sys_SyncObject::GetSyncObject()), host_lock_(Sys_SyncObject::GetSyncObject())
{
}

position_mapper::~position_mapper()
{
    // Takes both locks, so it must come before they are destroyed.
    reset();
    Sys_SyncObject::DestroySyncObject(host_lock_);
    Sys_SyncObject::DestroySyncObject(station_lock_);
}

void position_mapper::reset()
{
    reset_stats();
    {
        auto_locker lock(station_lock_);
        station_.clear();
    }
    auto_locker lock(host_lock_);
    host_.clear();
}

void position_mapper::add_correspondence(position_pair* station, position_pair* host)
{
    {
        auto_locker lock(station_lock_);
        insert_newest(station_, *station);
    }
    auto_locker lock(host_lock_);
    insert_newest(host_, *host);
}

void position_mapper::set_enabled(bool enabled)
{
    position_mapper_base::set_enabled(enabled);
    if (!enabled)
        return;
    // Count 0 at the present time gives the first station pair added later a partner to
    // interpolate with.
    const position_pair start{elapsed_ms(), 0};
    {
        auto_locker lock(station_lock_);
        station_.clear();
        station_.push_front(start);
    }
    auto_locker lock(host_lock_);
    host_.clear();
}

std::uint32_t position_mapper::map(std::uint32_t x)
{
    std::optional<double> host_clock;
    {
        auto_locker lock(host_lock_);
        host_clock = interpolate(host_, x, by_y, by_x);
    }
    if (!host_clock || !within(*host_clock, 0, 4294967295.0) || best().count() == 0)
        return x;
    // Moves the host time onto the station clock. Host pairs (1100, 20) and (1000, 10) turn x 15
    // into 1050; with first_y 1000, first_x 400 and mean 50 that becomes 450, then 400.
    const std::uint32_t shifted = std::uint32_t(*host_clock) - best().first_y() + best().first_x();
    const double station_time = double(shifted) - best().mean();
    if (!within(station_time, 0, 4294967295.0))
        return x;
    std::optional<double> count;
    {
        auto_locker lock(station_lock_);
        count = interpolate(station_, std::uint32_t(station_time), by_x, by_y);
    }
    // Extending the line backwards or forwards can leave the 32-bit range, where the cast would be
    // undefined. Negative counts pass and wrap: -3 returns 4294967293.
    if (!count || !within(*count, -2147483648.0, 2147483647.0))
        return x;
    return std::uint32_t(std::int32_t(*count));
}
