/*
 * Empties the converter's queue through discard_waiting, which deletes the commands, so their
 * images get no JPEG copy from them.
 */
#include "station/acquisition/imagefiles/erase_img_convertor_cmd.h"

#include "station/acquisition/imagefiles/img_convertor.h"

erase_img_convertor_cmd::~erase_img_convertor_cmd() = default;

bool erase_img_convertor_cmd::do_cmd()
{
    convertor_->discard_waiting();
    return true;
}

clonable_cmd* erase_img_convertor_cmd::clone() const
{
    return new erase_img_convertor_cmd(convertor_);
}
