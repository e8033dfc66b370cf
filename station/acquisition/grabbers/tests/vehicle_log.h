// Test support: where the simulated vehicle is and how it moved over the frames a test fed,
// so that a test can tell which line the camera took at a track position. One thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/board/simulated_board.h"

class vehicle_log
{
  public:
    // The encoder position, unwrapped.
    std::int64_t position() const { return position_; }

    // Frames from first_frame on, each after an encoder move of move positions.
    void add_frames(std::uint64_t first_frame, std::uint32_t frames, std::int32_t move)
    {
        runs_.push_back({first_frame, frames, position_, move});
        position_ += std::int64_t{move} * frames;
    }

    // Travels on to the unwrapped encoder position with no frame on the way, in moves of at
    // most 2^30 positions on the simulated board, calling poll after each.
    template <class Poll> void travel_with_polls(std::int64_t to, Poll poll)
    {
        constexpr std::int64_t most = std::int64_t{1} << 30;
        while (position_ != to) {
            const std::int64_t move = std::clamp(to - position_, -most, most);
            simulated_board::instance().move_encoder(static_cast<std::int32_t>(move));
            position_ += move;
            poll();
        }
    }

    // The line the camera took at the (unwrapped) encoder position the last time the vehicle
    // passed it: a frame that moved the vehicle by 128 took one line per position on its way,
    // the first one position after where it began. -1 when no such frame passed it.
    std::int64_t line_taken_at(std::int64_t position) const
    {
        for (std::size_t r = runs_.size(); r-- > 0;) {
            const frame_run& run = runs_[r];
            if (run.move != 128 && run.move != -128)
                continue;
            // Positions along the run's direction from where it began.
            const std::int64_t along = run.move > 0 ? position - run.from : run.from - position;
            if (along < 1 || along > std::int64_t{128} * run.frames)
                continue;
            const std::int64_t k = (along - 1) / 128;
            return (static_cast<std::int64_t>(run.first_frame) + k) * 128 + (along - 1) % 128;
        }
        return -1;
    }

  private:
    // One run of frames from first_frame, each moving the vehicle by move from from.
    struct frame_run
    {
        std::uint64_t first_frame;
        std::uint32_t frames;
        std::int64_t from;
        std::int32_t move;
    };

    std::int64_t position_ = 0;
    std::vector<frame_run> runs_;
};
