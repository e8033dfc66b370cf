/*
 * Each run of do_cmd() transfers one frame before it fires the generate signal, so the next frame
 * is requested only after the transfer.
 */
#include "station/acquisition/mil/transfer_frame_cmd.h"

#include "station/acquisition/mil/sim_digitizer.h"

bool transfer_frame_cmd::do_cmd()
{
    owner_->transfer_oldest();
    owner_->generate_signal().fire();
    return true;
}

win_th_cmd* transfer_frame_cmd::clone_win_th_cmd() const
{
    return new transfer_frame_cmd(*this);
}

const win_sig_base& transfer_frame_cmd::get_signal() const
{
    return owner_->frame_signal();
}
