/*
 * Collects the descriptors behind the added signals in a fixed array and waits on them in the
 * order they were added. win_dispatcher turns each signal into its handle, and the implementation
 * behind imp_ stores the descriptor and does the waiting.
 */
#include "runtime/win_dispatcher.h"

#include <array>
#include <cstdint>

#include "platform/os/wait_any.h"
#include "platform/os/wait_handle.h"
#include "runtime/win_sig_base.h"

class win_dispatcher_imp : public dispatcher
{
  public:
    bool add(void* handle)
    {
        if (count_ >= static_cast<int>(fds_.size()))
            return false;
        fds_[count_++] = os::fd_from_handle(handle);
        return true;
    }

    long select(unsigned long ms) const override
    {
        if (count_ == 0)
            return os::wait_failed;
        return os::wait_any(fds_.data(), static_cast<std::size_t>(count_),
                            static_cast<std::uint32_t>(ms));
    }

  private:
    std::array<int, os::max_wait_objects> fds_{};
    // Both the number of filled slots and the position the next added signal will have in select's
    // result.
    int count_ = 0;
};

win_dispatcher::win_dispatcher() : imp_(std::make_unique<win_dispatcher_imp>()) {}

// The array of descriptors is copied, not the signals, so later additions to one dispatcher do not
// show in the other.
win_dispatcher::win_dispatcher(const win_dispatcher& other)
    : dispatcher(other), imp_(std::make_unique<win_dispatcher_imp>(*other.imp_))
{
}

win_dispatcher::~win_dispatcher() = default;

bool win_dispatcher::add(const win_sig_base& s)
{
    return imp_->add(static_cast<void*>(s));
}

long win_dispatcher::select(unsigned long ms) const
{
    return imp_->select(ms);
}
