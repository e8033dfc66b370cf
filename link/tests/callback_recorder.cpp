/*
 * Collects callback data in one shared recorder: the static callback forwards to add, which
 * updates the key's record under the lock and wakes the waiting tests.
 */
#include "link/tests/callback_recorder.h"

namespace peltra_test {

callback_recorder& callback_recorder::instance()
{
    static callback_recorder r;
    return r;
}

void callback_recorder::callback(const char* data, int length, int key)
{
    instance().add(data, length, key);
}

void callback_recorder::add(const char* data, int length, int key)
{
    std::lock_guard guard(lock_);
    // Creates an empty record for a new key; the readers below do the same, so an unknown key
    // reads as no data.
    record& r = records_[key];
    if (length == 0)
        ++r.close_marks;
    else
        r.bytes.append(data, static_cast<size_t>(length));
    r.chunks.push_back(length);
    last_thread_ = std::this_thread::get_id();
    changed_.notify_all();
}

void callback_recorder::clear()
{
    std::lock_guard guard(lock_);
    // last_thread_ is kept, so it may still name a thread from before the clear.
    records_.clear();
}

std::string callback_recorder::bytes(int key)
{
    std::lock_guard guard(lock_);
    return records_[key].bytes;
}

std::vector<int> callback_recorder::chunks(int key)
{
    std::lock_guard guard(lock_);
    return records_[key].chunks;
}

int callback_recorder::close_marks(int key)
{
    std::lock_guard guard(lock_);
    return records_[key].close_marks;
}

std::thread::id callback_recorder::last_thread()
{
    std::lock_guard guard(lock_);
    return last_thread_;
}

bool callback_recorder::wait_for_bytes(int key, size_t n, std::chrono::milliseconds deadline)
{
    std::unique_lock guard(lock_);
    // The condition is checked before waiting, so bytes that came earlier count. False means the
    // deadline passed with fewer than n.
    return changed_.wait_for(guard, deadline, [&] { return records_[key].bytes.size() >= n; });
}

bool callback_recorder::wait_for_close_marks(int key, int n, std::chrono::milliseconds deadline)
{
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, deadline, [&] { return records_[key].close_marks >= n; });
}

} // namespace peltra_test
