// The station below the controllers, for their tests: the request path's world (data folders
// with an open session, registries, a recording report target), the trigger on a fresh
// simulated board, the data-log writer and latest-record holder, and the frame-grabber
// imaging factory with pumped simulated cameras.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/board/simulated_board.h"
#include "platform/imaging/sim_control.h"
#include "station/acquisition/datalog/data_log_file.h"
#include "station/acquisition/datalog/isr_impl.h"
#include "station/acquisition/grabbers/setup_grabber.h"
#include "station/acquisition/mil/mil_factory_token.h"
#include "station/acquisition/requests/tests/server_test_support.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/globals/locked_global.h"
#include "station/core/images/mem_buf_proxy.h"

class controller_fixture : public server_test
{
  protected:
    void SetUp() override
    {
        server_test::SetUp();
        std::filesystem::create_directories(dir_ / "bin");
        board().power_on();
        settings_before_ = encoder_settings::global();
        encoder_settings::global().set_standard(true);
        encoder_settings::global().set_ppi(96);
        encoder_settings::global().set_res_reduction_factor(1);
        trigger_.emplace();
        writer_.emplace();
        latest_.emplace();
        imaging::sim::reset();
        imaging::sim::set_pacing(imaging::sim::pacing::pumped);
    }
    void TearDown() override
    {
        mil_factory_token().destroy();
        imaging::sim::reset();
        latest_.reset();
        writer_.reset();
        trigger_.reset();
        encoder_settings::global() = settings_before_;
        board().power_on();
        server_test::TearDown();
    }

    static simulated_board& board() { return simulated_board::instance(); }
    static void create_factory() { mil_factory_token().create(false); }

    // The imaging calls of one operation, e.g. "dig_process" or "dig_free".
    static std::vector<imaging::sim::call_record> imaging_calls(const std::string& op)
    {
        std::vector<imaging::sim::call_record> out;
        for (auto& call : imaging::sim::call_log())
            if (call.op == op)
                out.push_back(call);
        return out;
    }
    // How often the board was asked to start its counters together (each configure does it
    // once).
    static std::size_t board_starts()
    {
        const auto calls = board().calls();
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [](const board_call& call) {
                return call.function == "PCI482_StartSimultCounters";
            }));
    }
    // The first pixel of a set-up grabber's image: 0 at first, 128 after a reset, the frame's
    // value once a frame landed in the first strip.
    static int setup_pixel(setup_grabber& setup)
    {
        mem_buf_proxy image;
        setup.extract(0, &image, nullptr);
        return image.valid() ? image.data()[0] : -1;
    }
    std::filesystem::path data_log() const { return file_system().jpg_dir() / "data.log"; }
    std::size_t data_log_records() const
    {
        return std::filesystem::exists(data_log()) ? std::filesystem::file_size(data_log()) / 48
                                                   : 0;
    }

  private:
    encoder_settings settings_before_;
    std::optional<locked_global<camera_trigger>> trigger_;
    std::optional<locked_global<data_log_file>> writer_;
    std::optional<locked_global<isr_impl>> latest_;
};
