#include "station/acquisition/grabbers/test_grabber.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/clonable_cmd.h"
#include "station/acquisition/positions/wrap32.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/images/memblock_proxy.h"
#include "station/core/log/debug_print.h"
#include "station/core/log/system_logger.h"

namespace {

constexpr std::uint32_t line_bytes = 512;
constexpr std::uint32_t frame_lines = 128;
constexpr std::uint64_t frame_bytes = std::uint64_t{line_bytes} * frame_lines;
// 600 feet of track in inches.
constexpr std::uint64_t ring_inches = 600 * 12;
// Half the ring: 300 feet of track in inches.
constexpr std::int64_t half_ring_inches = 300 * 12;
// The margin of the tracker check, the length of a 384-position image at PPI 96, whatever
// the PPI.
constexpr std::uint32_t check_margin = 2304;
constexpr std::uint32_t image_positions = 384;
constexpr std::uint32_t debug_period = 50;
// VTracker starts at 96 PPI, 6 encoder positions per 1/16 inch, until set_ppi.
constexpr std::uint32_t tracker_initial_step = 6;

std::uint32_t factor_of(const encoder_settings& settings)
{
    return std::max<std::uint32_t>(settings.res_reduction_factor(), 1);
}

// A whole number of frames, so that line arithmetic and frame slots agree for every PPI.
std::uint64_t ring_frames_of(const encoder_settings& settings)
{
    const std::int64_t lines_per_inch = settings.lines_per_inch();
    if (lines_per_inch <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(lines_per_inch) * ring_inches / frame_lines;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b)
{
    return a - floor_div(a, b) * b;
}

// The hysteresis hands out lines counted back from the lines stored, in 32 bits: the line
// whose low 32 bits those are, just before the unwrapped count.
std::int64_t unwrapped_line(std::int32_t line, std::int64_t stored)
{
    return stored - wrapped_difference(static_cast<std::uint32_t>(stored),
                                       static_cast<std::uint32_t>(line));
}

// A track position of the slots, in sixteenths of an inch, to its low 32 bits.
std::uint32_t position_32(double position)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(position));
}

} // namespace

test_grabber::test_grabber()
    : debug_countdown_(debug_period), factor_(factor_of(encoder_settings::global())),
      ppi_(encoder_settings::global().ppi()),
      image_rows_(std::int64_t{image_positions} *
                  std::max(encoder_settings::global().lines_per_sixteenth(), 0)),
      tracker_step_(tracker_initial_step),
      frame_scale_(static_cast<double>(frame_lines) /
                   std::max(encoder_settings::global().lines_per_sixteenth(), 1)),
      ring_frames_(ring_frames_of(encoder_settings::global())),
      ring_lines_(ring_frames_ * frame_lines), ring_(ring_lines_ * line_bytes),
      // A range at most per frame; one more for the range of the frame just stored.
      safe_lines_(ring_.data() != nullptr ? ring_frames_ + 1 : 1)
{
    if (ring_.data() == nullptr) {
        debug_print("track ring: %" PRIu64 " bytes could not be mapped: %s\n",
                    ring_lines_ * line_bytes, std::strerror(-ring_.error()));
        ring_frames_ = 0;
        ring_lines_ = 0;
    }
    hysteresis_.set_tracker(&tracker_);
}

test_grabber::~test_grabber() = default;

void test_grabber::set_simulation(std::uint8_t on)
{
    simulation_.store(on, std::memory_order_relaxed);
}

void test_grabber::set_frame_command(const clonable_cmd& command)
{
    frame_command_.reset(command.clone());
}

void test_grabber::positions(std::uint32_t* first, std::uint32_t* last)
{
    *first = first_position();
    *last = last_position();
}

void test_grabber::reset()
{
    frame_count_ = 0;
    simulation_.store(0, std::memory_order_relaxed);
    tracked_lines_ = 0;
    bad_lines_ = 0;
    safe_lines_.clear();
    cut_lag_ = 0;
    cut_lag_known_ = false;
    if (ring_.data() != nullptr) {
        std::memset(ring_.data(), reset_value, static_cast<std::size_t>(ring_.size()));
    }
    tracker_.reset();
    hysteresis_.reset();
}

void test_grabber::add_frame(const _matrix_2D& frame)
{
    if (ring_frames_ == 0) {
        return;
    }
    std::uint8_t* destination = ring_.data() + (frame_count_ % ring_frames_) * frame_bytes;
    ++frame_count_;
    if (simulation_.load(std::memory_order_relaxed) == 0) {
        memblock_proxy view;
        view.set_data(destination);
        view.set_width(line_bytes);
        view.set_height(frame_lines);
        view.set_pitch(line_bytes);
        view.copy_from(frame);
        const auto stored = static_cast<std::int64_t>(frame_count_ * frame_lines * factor_);
        std::uint32_t sum = 0;
        const line_segment safe = hysteresis_.update(&sum, static_cast<std::uint32_t>(stored));
        // A point is what the hysteresis answers when nothing became safe: it adds no line.
        if (!safe.is_point()) {
            const std::int64_t first = unwrapped_line(safe.first(), stored);
            const std::int64_t last = unwrapped_line(safe.last(), stored);
            tracked_lines_ += (first < last ? last - first : first - last) + 1;
            note_safe_lines(std::min(first, last), std::max(first, last), stored);
        }
        bad_lines_ = stored > tracked_lines_ ? stored - tracked_lines_ : 0;
    } else {
        std::memset(destination, simulated_value, frame_bytes);
    }
    if (frame_command_) {
        frame_command_->do_cmd();
    }
}

// The hysteresis counts the lines of a range back from the lines stored, one per encoder
// position, from the position it has just given the tracker: the line of travelled distance
// d is d + stored - travelled, whatever was stored before or after. The cut starts a fixed
// lag after that line (the positions the hysteresis keeps back at the start of a run, less
// the two lines of its first range); the operator's image offset is calibrated against that
// lag, so it stays, and in steady forward travel the cut is the one of the stored and
// tracked line counts.
void test_grabber::note_safe_lines(std::int64_t first_line, std::int64_t last_line,
                                   std::int64_t stored)
{
    const std::int64_t travelled = tracker_.travelled();
    if (!cut_lag_known_) {
        cut_lag_ = travelled - tracked_lines_;
        cut_lag_known_ = true;
    }
    const std::int64_t line_less_distance = stored - travelled;
    safe_lines_.add(first_line - line_less_distance, last_line - line_less_distance,
                    line_less_distance + cut_lag_);
    safe_lines_.forget_lines_before(oldest_distance());
}

// Where on the ring (in encoder positions, before the reduction factor) the travelled
// distance lies. Until a range has been handed out, by the lines stored and not tracked.
std::int64_t test_grabber::ring_distance(std::int64_t distance) const
{
    std::int64_t offset = bad_lines_;
    safe_lines_.offset_at(distance, &offset);
    return distance + offset;
}

std::uint32_t test_grabber::scaled(std::uint32_t position) const
{
    // In double: a float would round positions past 2^24.
    const double scaled = static_cast<double>(static_cast<std::int32_t>(position)) *
                          static_cast<double>(line_scale_.load(std::memory_order_relaxed));
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(scaled)));
}

// The line whose position is span encoder positions beyond the line's, rounded up.
std::uint32_t test_grabber::far_line(std::uint32_t line, std::int64_t span) const
{
    const std::int64_t step = tracker_step_;
    return line + static_cast<std::uint32_t>((span + step - 1) / step);
}

// In backward travel the stretch from a line is taken from its far end first, so the check
// starts there and runs back to the line.
std::int32_t test_grabber::check(std::uint32_t line, std::int64_t span) const
{
    const std::uint32_t first = tracker_.is_forward() ? line : far_line(line, span);
    return tracker_.check_line(first, check_margin);
}

// The travelled distance at which the stretch of span positions from the line began to be
// taken; false when that end does not lie in the current run.
bool test_grabber::cut_start(std::uint32_t line, std::int64_t span, std::int64_t* start) const
{
    if (tracker_.is_forward()) {
        const std::int64_t d = tracker_.line_distance_64(line);
        *start = d;
        return d != -1;
    }
    if (tracker_.line_distance_64(far_line(line, span)) == -1) {
        return false;
    }
    *start = tracker_.distance_at_line_64(line) - span;
    return true;
}

std::uint64_t test_grabber::oldest_frame() const
{
    return frame_count_ > ring_frames_ ? frame_count_ - ring_frames_ : 0;
}

std::int64_t test_grabber::newest_distance() const
{
    return static_cast<std::int64_t>(frame_count_) * frame_lines * factor_ - 1;
}

std::int64_t test_grabber::oldest_distance() const
{
    return static_cast<std::int64_t>(oldest_frame()) * frame_lines * factor_;
}

bool test_grabber::extract(std::uint32_t start_position, mem_buf_proxy* image,
                           std::uint32_t* status)
{
    const std::uint32_t line = scaled(start_position);
    const std::uint32_t rows = image != nullptr ? image->height() : 0;
    const std::int64_t span = static_cast<std::int64_t>(rows) * factor_;
    *status = static_cast<std::uint32_t>(check(line, span));
    if (*status != VTracker::in_run || rows == 0 || ring_lines_ == 0) {
        return false;
    }
    std::int64_t distance = 0;
    if (!cut_start(line, span, &distance)) {
        return false;
    }
    const std::int64_t start = ring_distance(distance);
    const std::int64_t end = start + span;
    log_debug_record(distance, start, line);
    if (end > newest_distance()) {
        return false;
    }
    if (end <= oldest_distance()) {
        image->fill(lost_value);
        return false;
    }
    return cut(floor_div(start, factor_), image, image->width(), rows);
}

void test_grabber::log_debug_record(std::int64_t distance, std::int64_t start, std::uint32_t line)
{
    if (debug_log_.load(std::memory_order_relaxed) == 0) {
        return;
    }
    if (debug_countdown_ != debug_period) {
        ++debug_countdown_;
        return;
    }
    debug_countdown_ = 0;
    char text[160];
    std::snprintf(text, sizeof text,
                  "VTracker Line: %" PRId64 ", Start_Line: %" PRId64
                  ", num_bad_lines: %d for start_pos: %d",
                  distance, start, static_cast<int>(start - distance), static_cast<int>(line));
    system_logger().log_debug(text);
}

// Rows first_line .. first_line + rows - 1 of the ring, in that order; 192 for lines the
// ring no longer holds. True when every row came from the ring.
bool test_grabber::cut(std::int64_t first_line, mem_buf_proxy* image, std::uint32_t width,
                       std::uint32_t rows)
{
    const std::int64_t oldest_line = static_cast<std::int64_t>(oldest_frame()) * frame_lines;
    const std::int64_t held_from = std::max(first_line, oldest_line);
    const auto lost_rows = static_cast<std::int32_t>(held_from - first_line);
    const std::int64_t held = first_line + rows - held_from;
    const auto from = static_cast<std::uint64_t>(floor_mod(held_from, ring_lines_));
    if (lost_rows == 0 && width == line_bytes && from + rows <= ring_lines_) {
        // The whole stretch lies in one piece of the ring: one copy straight into the image.
        memblock_proxy view;
        view.set_data(ring_.data() + from * line_bytes);
        view.set_width(line_bytes);
        view.set_height(rows);
        view.set_pitch(line_bytes);
        image->copy_from(view);
        return true;
    }
    if (!scratch_.resize({width, rows})) {
        return false;
    }
    if (lost_rows > 0) {
        scratch_.fill(lost_value);
    }
    if (held > 0) {
        const auto count = static_cast<std::uint32_t>(held);
        const std::uint32_t first_piece =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(count, ring_lines_ - from));
        paste_lines(from, first_piece, lost_rows);
        paste_lines(0, count - first_piece, lost_rows + static_cast<std::int32_t>(first_piece));
    }
    image->copy_from(scratch_);
    return lost_rows == 0;
}

void test_grabber::paste_lines(std::uint64_t line, std::uint32_t count, std::int32_t row)
{
    if (count == 0) {
        return;
    }
    memblock_proxy view;
    view.set_data(ring_.data() + line * line_bytes);
    view.set_width(line_bytes);
    view.set_height(count);
    view.set_pitch(line_bytes);
    scratch_.paste_at_row(view, row);
}

std::uint32_t test_grabber::frame_count()
{
    return static_cast<std::uint32_t>(frame_count_);
}

void test_grabber::poll_position()
{
    hysteresis_.poll_direction();
}

bool test_grabber::still_available(std::uint32_t position)
{
    if (ring_lines_ == 0) {
        return false;
    }
    const std::uint32_t line = scaled(position);
    const std::int64_t distance = tracker_.distance_at_line_64(line);
    // Below 0 lies no stretch of this run (before the first position, or behind where the
    // run began): whether the request can still come is left to the cut's status.
    if (distance < 0) {
        return true;
    }
    std::int64_t first = distance;
    if (!tracker_.is_forward()) {
        first -= image_rows_ * factor_;
    }
    const std::int64_t start = ring_distance(first);
    const std::int64_t half_ring = static_cast<std::int64_t>(ppi_) * half_ring_inches;
    return newest_distance() - half_ring <= start + 512;
}

bool test_grabber::range_ready(std::uint32_t position, std::int32_t lines)
{
    const std::int64_t span = static_cast<std::int64_t>(lines) * factor_;
    std::int64_t distance = 0;
    if (!cut_start(scaled(position), span, &distance)) {
        return false;
    }
    const std::int64_t end = ring_distance(distance) + span;
    return end <= newest_distance() && end > oldest_distance();
}

VTracker* test_grabber::tracker()
{
    return &tracker_;
}

void test_grabber::set_ppi(std::uint32_t ppi)
{
    if (tracker_.set_ppi(ppi)) {
        tracker_step_ = ppi / 16;
    }
}

std::uint32_t test_grabber::first_position() const
{
    const double x = static_cast<double>(oldest_frame()) * frame_scale_;
    const double t = std::trunc(x);
    return position_32(x > t + 0.001 ? t + 1 : t);
}

std::uint32_t test_grabber::last_position() const
{
    return position_32(static_cast<double>(frame_count_) * frame_scale_);
}

std::uint64_t test_grabber::oldest_slot() const
{
    return ring_frames_ != 0 ? oldest_frame() % ring_frames_ : 0;
}

std::uint64_t test_grabber::next_slot() const
{
    return ring_frames_ != 0 ? frame_count_ % ring_frames_ : 0;
}
