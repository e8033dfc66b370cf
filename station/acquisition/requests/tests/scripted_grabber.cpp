/*
 * Answers calls with values a test has set and records some of them for later checks. The setters
 * and most overridden calls meet in plain fields under one mutex, so a test may change the script
 * while another thread is cutting. To stop a cut midway, call hold_extract, start the cut, wait in
 * wait_extract_entered, then call release_extract.
 */
#include "station/acquisition/requests/tests/scripted_grabber.h"

#include <chrono>

#include "station/core/images/mem_buf_proxy.h"

void scripted_grabber::positions(std::uint32_t* first, std::uint32_t* last)
{
    *first = 0;
    *last = 0;
}

bool scripted_grabber::extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t* status)
{
    std::unique_lock lock(mutex_);
    entered_ = true;
    cv_.notify_all();
    // Waiting gives up the mutex, so setters still work; status and outcome are read afterwards,
    // so a set_extract made during the hold applies to this cut.
    cv_.wait(lock, [this] { return !held_; });
    *status = status_;
    // Taller images are recorded even when the cut is about to fail.
    if (image->height() > 1)
        cuts_.push_back(start);
    if (!extract_ok_)
        return false;
    std::uint8_t* row = image->data();
    // Rows step by pitch, not width, and values wrap at 256: start 100, row 2, column 5 gives 300
    // + 14 + 5 = 319, stored as 63.
    for (std::uint32_t r = 0; r < image->height(); ++r, row += image->pitch())
        for (std::uint32_t c = 0; c < image->width(); ++c)
            row[c] = pattern(start, r, c);
    return true;
}

std::uint32_t scripted_grabber::frame_count()
{
    std::lock_guard lock(mutex_);
    return frames_;
}

void scripted_grabber::poll_position()
{
    std::lock_guard lock(mutex_);
    ++polls_;
}

bool scripted_grabber::still_available(std::uint32_t)
{
    std::lock_guard lock(mutex_);
    return available_;
}

bool scripted_grabber::range_ready(std::uint32_t, std::int32_t)
{
    std::lock_guard lock(mutex_);
    return ready_;
}

void scripted_grabber::set_ppi(std::uint32_t ppi)
{
    std::lock_guard lock(mutex_);
    ppis_.push_back(ppi);
}

void scripted_grabber::set_extract(bool ok, std::uint32_t status)
{
    std::lock_guard lock(mutex_);
    extract_ok_ = ok;
    status_ = status;
}

void scripted_grabber::set_available(bool available)
{
    std::lock_guard lock(mutex_);
    available_ = available;
}

void scripted_grabber::set_ready(bool ready)
{
    std::lock_guard lock(mutex_);
    ready_ = ready;
}

void scripted_grabber::set_frames(std::uint32_t frames)
{
    std::lock_guard lock(mutex_);
    frames_ = frames;
}

void scripted_grabber::hold_extract()
{
    std::lock_guard lock(mutex_);
    held_ = true;
    // Forgets earlier cuts, so wait_extract_entered answers only for one that enters after this.
    entered_ = false;
}

void scripted_grabber::release_extract()
{
    std::lock_guard lock(mutex_);
    held_ = false;
    cv_.notify_all();
}

bool scripted_grabber::wait_extract_entered()
{
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(60), [this] { return entered_; });
}

std::vector<std::uint32_t> scripted_grabber::cuts()
{
    std::lock_guard lock(mutex_);
    return cuts_;
}

std::vector<std::uint32_t> scripted_grabber::ppis()
{
    std::lock_guard lock(mutex_);
    return ppis_;
}

int scripted_grabber::polls()
{
    std::lock_guard lock(mutex_);
    return polls_;
}

void scripted_grabber::move_to_line(std::uint32_t line)
{
    std::lock_guard lock(mutex_);
    tracker_.update_position(static_cast<std::int32_t>(line) * 6);
}
