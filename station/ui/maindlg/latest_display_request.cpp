#include "station/ui/maindlg/latest_display_request.h"

latest_display_request::latest_display_request(window_handle target, std::uint32_t message)
    : target_(target), message_(message)
{
}

void latest_display_request::request(std::uint32_t id)
{
    // The id first: a message already on its way, once taken, reads it.
    newest_ = id;
    if (on_its_way_.exchange(true))
        return;
    // A window that is gone takes no message; the next request tries again.
    if (!post_message(target_, message_, 0, 0))
        on_its_way_ = false;
}

std::uint32_t latest_display_request::take()
{
    // Cleared before the id is read: a request after this posts anew, so none is left undrawn.
    on_its_way_ = false;
    return newest_;
}
