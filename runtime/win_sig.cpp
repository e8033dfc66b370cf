#include "runtime/win_sig.h"

#include "platform/os/event_fd.h"
#include "platform/os/wait_handle.h"

// The event behind a win_sig. When it was duplicated from another handle, other holders share
// the event, so its destruction only closes its own descriptor and leaves the event's state alone.
class win_sig_imp
{
  public:
    win_sig_imp() : event_(os::event_fd::create()) {}
    explicit win_sig_imp(void* h)
        : event_(os::event_fd::duplicate(os::fd_from_handle(h))), duplicated_(true)
    {
    }
    ~win_sig_imp()
    {
        if (!duplicated_)
            event_.clear();
    }

    win_sig_imp(const win_sig_imp&) = delete;
    win_sig_imp& operator=(const win_sig_imp&) = delete;

    void fire() const { event_.fire(); }
    void clear() const { event_.clear(); }
    void* handle() const { return os::handle_from_fd(event_.fd()); }

  private:
    os::event_fd event_;
    bool duplicated_ = false;
};

win_sig::win_sig() : imp_(std::make_unique<win_sig_imp>()) {}

win_sig::win_sig(void* const h) : imp_(std::make_unique<win_sig_imp>(h)) {}

win_sig::~win_sig() = default;

void win_sig::fire() const
{
    imp_->fire();
}

void win_sig::clear() const
{
    imp_->clear();
}

void* win_sig::_get() const
{
    return imp_->handle();
}
