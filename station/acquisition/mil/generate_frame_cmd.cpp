/*
 * Each do_cmd call renders one frame into a local image, copies it into a new proxy, pauses and
 * pushes that to the owner. The frame counter and the generator carry over between calls and shape
 * the next frame; a clone starts from copies of both.
 */
#include "station/acquisition/mil/generate_frame_cmd.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/mil/sim_digitizer.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

// A frame every 25 ms plus the time to make it.
constexpr std::chrono::milliseconds frame_pause{25};
constexpr std::uint32_t pattern_flag = 0x200;
constexpr std::uint32_t noise_span = 16;

} // namespace

generate_frame_cmd::generate_frame_cmd(sim_digitizer* owner) : owner_(owner) {}

win_th_cmd* generate_frame_cmd::clone_win_th_cmd() const
{
    return new generate_frame_cmd(*this);
}

const win_sig_base& generate_frame_cmd::get_signal() const
{
    return owner_->generate_signal();
}

// Piecewise linear with jumps: column 255 gives 255, column 256 gives 240. Columns 0 to 511 stay
// between 32 and 255, so the cast loses nothing.
std::uint8_t generate_frame_cmd::profile(std::uint32_t x)
{
    const std::int32_t v = static_cast<std::int32_t>(x);
    std::int32_t p = 0;
    if (v < 32) {
        p = 80 + 2 * v;
    } else if (v < 256) {
        p = v / 2 + 128;
    } else if (v <= 320) {
        p = 752 - 2 * v;
    } else if (v < 384) {
        p = (16 * v - 1536) / 32;
    } else if (v <= 464) {
        p = (11648 - 24 * v) / 16;
    } else {
        p = (17920 - 32 * v) / 48;
    }
    return static_cast<std::uint8_t>(p);
}

void generate_frame_cmd::render(mem_2D_buf& image, std::uint32_t counter, std::uint32_t number,
                                random15& generator)
{
    const std::uint32_t r = generator.next();
    std::uint32_t column = (r >> 4) & 0x1FF;
    const std::uint32_t start_row = ((r >> 8) + counter) & 0x1FF;
    // Bit 9 of either value turns the pattern on, so frames 512 to 1023 have it whatever is drawn.
    const bool pattern = ((r | counter) & pattern_flag) != 0;
    std::uint8_t* pixels = image.data();
    const std::int64_t pitch = image.pitch();
    for (std::uint32_t x = 0; x < image.width(); ++x) {
        std::uint32_t p = profile(x);
        for (std::uint32_t y = 0; y < image.height(); ++y) {
            const std::uint32_t n = generator.next() * noise_span / random15::max;
            if (pattern && x == column && y >= start_row) {
                const std::uint32_t v = x + counter;
                // p keeps the result for the rows below, so each row's value builds on the one
                // above until the next column resets it.
                p = (p ^ (((v + y) & (v - y)) | (v ^ y))) & 0xFF;
            }
            const std::uint32_t pixel = (p - (counter & 1) + number * 64) & 0xFF;
            // Noise is subtracted where adding would reach 255 or more: 250 with noise 10 becomes
            // 240 and does not wrap.
            pixels[y * pitch + x] =
                static_cast<std::uint8_t>(pixel + n < 255 ? pixel + n : pixel - n);
        }
        // The line moves right by at most one column per step, so it covers a run of adjacent
        // columns and ends at the first 0 bit after x meets it.
        column += (r >> (x % 15)) & 1;
    }
}

bool generate_frame_cmd::do_cmd()
{
    // Cleared before the work, so that a request arriving while this frame is made stays set.
    owner_->generate_signal().clear();
    size_2D size{512, 128};
    if (owner_->grabber() != nullptr) {
        grabber::frame_size(&size);
    }
    mem_2D_buf image;
    image.resize(size);
    if (!seeded_) {
        generator_.seed(static_cast<std::uint32_t>(std::time(nullptr)));
        seeded_ = true;
    }
    render(image, counter_, owner_->number(), generator_);
    auto* frame = new mem_buf_proxy;
    frame->copy_from(image);
    std::this_thread::sleep_for(frame_pause);
    owner_->push_frame(frame);
    ++counter_;
    return true;
}
