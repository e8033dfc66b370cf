/*
 * Runs one batch of waiting conversions per selection: a false from convert_one ends the batch
 * early, so the answer is true only when all 21 runs found a job.
 */
#include "station/acquisition/imagefiles/perform_conversion_cmd.h"

#include "station/acquisition/imagefiles/img_convertor.h"

perform_conversion_cmd::~perform_conversion_cmd() = default;

bool perform_conversion_cmd::do_cmd()
{
    bool converted = false;
    for (int k = 0; k < jobs_per_selection; ++k) {
        converted = convertor_->convert_one();
        if (!converted)
            break;
    }
    return converted;
}

win_th_cmd* perform_conversion_cmd::clone_win_th_cmd() const
{
    return new perform_conversion_cmd(convertor_);
}

const win_sig_base& perform_conversion_cmd::get_signal() const
{
    return convertor_->queue_signal();
}
