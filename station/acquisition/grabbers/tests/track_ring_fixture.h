// A real track ring on the simulated board: the camera trigger is programmed, every frame is
// preceded by an encoder move, and each line of a frame carries its absolute line number in
// bytes 0-3 (the rest of the line is 7), so that a cut image shows which lines landed where.
// The fixture keeps how the vehicle moved over the frames, so a test can tell which line the
// camera took at a position. A long run takes one-line frames: only the first line of each
// frame slot is written, and it carries its line number as before.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "platform/board/simulated_board.h"
#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/grabbers/test_grabber.h"
#include "station/acquisition/grabbers/tests/vehicle_log.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/acquisition/trigger/tests/trigger_fixture.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"

class track_ring_fixture : public trigger_fixture
{
  protected:
    static constexpr std::uint8_t line_fill = 7;

    void SetUp() override
    {
        trigger_fixture::SetUp();
        encoder_settings::global().set_standard(true);
        camera_trigger_2().configure(128, 10);
        frame_.resize({512, 128});
    }

    void TearDown() override
    {
        ring_.reset();
        trigger_fixture::TearDown();
    }

    // A reset ring at the geometry, its tracker told the PPI as the request server does.
    void make_ring(std::uint32_t ppi, std::uint32_t factor = 1)
    {
        encoder_settings::global().set_ppi(ppi);
        encoder_settings::global().set_res_reduction_factor(factor);
        ring_ = std::make_unique<test_grabber>();
        ring_->set_ppi(ppi);
        ring_->reset();
    }

    // Frames of one line from now on.
    void use_one_line_frames() { frame_.resize({512, 1}); }

    // Frames through the grabber given (the ring itself by default), the encoder moved by
    // move positions before each.
    void feed(std::uint32_t frames, std::int32_t move = 128, grabber* target = nullptr)
    {
        grabber* g = target != nullptr ? target : ring_.get();
        vehicle_.add_frames(fed_, frames, move);
        for (std::uint32_t i = 0; i < frames; ++i) {
            board().move_encoder(move);
            for (std::uint32_t row = 0; row < frame_.height(); ++row) {
                std::uint8_t* line = frame_.data() + row * 512;
                std::memset(line, line_fill, 512);
                const auto tag = static_cast<std::uint32_t>(fed_ * 128 + row);
                std::memcpy(line, &tag, sizeof tag);
            }
            g->add_frame(frame_);
            ++fed_;
        }
    }

    static std::uint32_t tag_at(const mem_buf_proxy& image, std::uint32_t row)
    {
        std::uint32_t tag = 0;
        std::memcpy(&tag, image.data() + row * image.pitch(), sizeof tag);
        return tag;
    }

    // Rows first..last hold consecutive lines from first_tag, each line whole.
    static testing::AssertionResult rows_hold(const mem_buf_proxy& image, std::uint32_t first,
                                              std::uint32_t last, std::uint32_t first_tag)
    {
        for (std::uint32_t row = first; row <= last; ++row) {
            const std::uint8_t* line = image.data() + row * image.pitch();
            if (tag_at(image, row) != first_tag + (row - first) || line[4] != line_fill ||
                line[511] != line_fill) {
                return testing::AssertionFailure()
                       << "row " << row << " holds line " << tag_at(image, row) << ", expected "
                       << first_tag + (row - first);
            }
        }
        return testing::AssertionSuccess();
    }

    static testing::AssertionResult rows_are(const mem_buf_proxy& image, std::uint32_t first,
                                             std::uint32_t last, std::uint8_t value)
    {
        for (std::uint32_t row = first; row <= last; ++row) {
            const std::uint8_t* line = image.data() + row * image.pitch();
            for (std::uint32_t x = 0; x < image.width(); ++x) {
                if (line[x] != value) {
                    return testing::AssertionFailure()
                           << "row " << row << " column " << x << " is " << int(line[x]);
                }
            }
        }
        return testing::AssertionSuccess();
    }

    // An image of the request server's size, filled with a sentinel value.
    static void sentinel(mem_buf_proxy& image, std::uint32_t rows = 2304)
    {
        image.resize({512, rows});
        image.fill(sentinel_value);
    }
    static constexpr std::uint8_t sentinel_value = 33;

    image_buffer_registry images_;
    std::unique_ptr<test_grabber> ring_;
    std::uint64_t fed_ = 0;
    vehicle_log vehicle_;

  private:
    mem_2D_buf frame_;
};
