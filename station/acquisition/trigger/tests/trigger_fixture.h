// A process-wide trigger of the test's own on a freshly powered simulated board.
#pragma once

#include <optional>

#include <gtest/gtest.h>

#include "platform/board/simulated_board.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/globals/locked_global.h"

class trigger_fixture : public testing::Test
{
  protected:
    void SetUp() override
    {
        board().power_on();
        settings_before_ = encoder_settings::global();
        trigger_.emplace();
    }
    void TearDown() override
    {
        trigger_.reset();
        encoder_settings::global() = settings_before_;
        board().power_on();
    }

    static simulated_board& board() { return simulated_board::instance(); }
    static std::uint32_t handle() { return simulated_board::board_handle; }

    // Ends the trigger as the program's exit does.
    void destroy_trigger() { trigger_.reset(); }

  private:
    encoder_settings settings_before_;
    std::optional<locked_global<camera_trigger>> trigger_;
};
