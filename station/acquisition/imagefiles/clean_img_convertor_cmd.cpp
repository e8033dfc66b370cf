/*
 * Drains the converter's queue on the calling thread, one convert_one call per job, until a call
 * answers false.
 */
#include "station/acquisition/imagefiles/clean_img_convertor_cmd.h"

#include "station/acquisition/imagefiles/img_convertor.h"

clean_img_convertor_cmd::~clean_img_convertor_cmd() = default;

bool clean_img_convertor_cmd::do_cmd()
{
    while (convertor_->convert_one()) {
    }
    return false;
}

clonable_cmd* clean_img_convertor_cmd::clone() const
{
    return new clean_img_convertor_cmd(convertor_);
}
