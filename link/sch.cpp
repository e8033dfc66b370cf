#include "link/sch.h"

#include <condition_variable>
#include <mutex>

#include "platform/net/wsa_error.h"

namespace peltra {

namespace {

constexpr int listen_backlog = 5;

// The process-wide accept lock. A channel waiting for it must still end when it is stopped:
// otherwise closing the channels in list order would wait for ever on a second server whose
// holder is only stopped after it.
class accept_gate
{
  public:
    // False when stopping became true before the lock was free.
    bool enter(const std::atomic<bool>& stopping)
    {
        std::unique_lock guard(lock_);
        free_.wait(guard, [&] { return !busy_ || stopping; });
        if (stopping)
            return false;
        busy_ = true;
        return true;
    }

    void leave()
    {
        std::lock_guard guard(lock_);
        busy_ = false;
        free_.notify_all();
    }

    void wake()
    {
        std::lock_guard guard(lock_);
        free_.notify_all();
    }

  private:
    std::mutex lock_;
    std::condition_variable free_;
    bool busy_ = false; // guarded by lock_
};

accept_gate accept_lock;

} // namespace

void sch::stop()
{
    stopping_ = true;
    accept_lock.wake();
    nch::stop();
}

void sch::run()
{
    while (state_ < ended) {
        switch (state_) {
        case bind_and_listen:
        case waiting_for_client:
            accept_client();
            break;
        default:
            serve_client();
            break;
        }
    }
}

// The listener is closed before the lock is released, so the next server channel can bind the
// same address.
void sch::accept_client()
{
    if (!accept_lock.enter(stopping_)) {
        state_ = ended;
        return;
    }
    if (state_ == bind_and_listen)
        listen_on_address();
    if (state_ == waiting_for_client)
        wait_for_client();
    if (state_ == accepted)
        take_client();
    accept_lock.leave();
}

void sch::listen_on_address()
{
    if (net::bind(socket(), address()) != 0 || net::listen(socket(), listen_backlog) != 0) {
        state_ = ended;
        return;
    }
    state_ = waiting_for_client;
}

void sch::wait_for_client()
{
    if (socket_event().select(socket().get(), net::fd_accept) != 0) {
        state_ = ended;
        return;
    }
    while (state_ == waiting_for_client) {
        uint32_t r = wait(false);
        net::network_events ne;
        if (r == 0) {
            stop_event().reset();
            state_ = ended;
        } else if (r != 1 || socket_event().enumerate(ne) != 0) {
            state_ = ended;
        } else if (ne.events & net::fd_accept) {
            int err = 0;
            client_ = net::accept(socket(), err);
            // A client that gave up between the wake-up and the accept leaves nothing to take;
            // the listener goes on waiting rather than ending the server.
            if (err != net::wsa_ewouldblock)
                state_ = accepted;
        }
    }
    socket_event().select(socket().get(), 0);
}

// While a client is served nothing listens, so further clients are refused.
void sch::take_client()
{
    std::lock_guard guard(state_lock());
    bool have_client = client_.valid();
    replace_socket(std::move(client_));
    state_ = have_client ? serving : ended;
}

void sch::serve_client()
{
    loop_end end = serve_connection();
    net::unique_fd fresh;
    if (end == loop_end::peer_closed) {
        int err = 0;
        fresh = net::tcp_socket(err);
    }
    std::lock_guard guard(state_lock());
    bool listen_again = fresh.valid();
    replace_socket(std::move(fresh));
    state_ = listen_again ? bind_and_listen : ended;
}

} // namespace peltra
