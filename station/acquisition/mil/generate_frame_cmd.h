// Makes the simulated digitizer's next frame (a brightness profile across the width, noise,
// now and then a line-shaped pattern) and queues it. Runs on the simulated digitizer's
// thread; its signal is the generate signal.
#pragma once

#include <cstdint>

#include "runtime/win_th_cmd.h"
#include "station/acquisition/mil/random15.h"

class mem_2D_buf;
class sim_digitizer;

class generate_frame_cmd : public win_th_cmd
{
  public:
    explicit generate_frame_cmd(sim_digitizer* owner);

    bool do_cmd() override;
    win_th_cmd* clone_win_th_cmd() const override;
    const win_sig_base& get_signal() const override;

    // The brightness of column x before the frame's offset and noise.
    static std::uint8_t profile(std::uint32_t x);
    // Draws frame number `counter` of simulated digitizer `number` into the image (already
    // sized), drawing its random numbers from the generator.
    static void render(mem_2D_buf& image, std::uint32_t counter, std::uint32_t number,
                       random15& generator);

  private:
    bool seeded_ = false;
    std::uint32_t counter_ = 0;
    sim_digitizer* owner_;
    random15 generator_;
};
