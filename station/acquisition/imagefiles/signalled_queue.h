// A queue of pointers whose signal is set exactly while elements wait, so a consumer can wait
// for work on it. Every operation holds the queue's lock for its whole length, and the signal is
// set and cleared under that lock. Any thread may call.
//
// The queue does not own what its elements point to: clearing or destroying it drops the
// pointers; the owners empty it first and delete what they take out.
#pragma once

#include <cstddef>
#include <list>

#include "runtime/auto_locker.h"
#include "runtime/locker.h"
#include "runtime/win_sig.h"
#include "station/acquisition/imagefiles/tholm_cntnr_exception.h"

template <typename T> class signalled_queue
{
  public:
    using list_type = std::list<T>;

    signalled_queue() = default;
    ~signalled_queue() { clear(); }
    signalled_queue(const signalled_queue&) = delete;
    signalled_queue& operator=(const signalled_queue&) = delete;

    void push(T element)
    {
        auto_locker guard(&lock_);
        items_.push_back(element);
        signal_.fire();
    }

    // The oldest element. Throws tholm_cntnr_exception (empty_container) when none waits;
    // callers that may find the queue empty use try_pop.
    T pop()
    {
        T element{};
        if (!try_pop(element))
            throw tholm_cntnr_exception(tholm_cntnr_exception::empty_container);
        return element;
    }

    // Takes the oldest element in one locked step; false when none waits.
    bool try_pop(T& element)
    {
        auto_locker guard(&lock_);
        if (items_.empty())
            return false;
        element = items_.front();
        items_.pop_front();
        if (items_.empty())
            signal_.clear();
        return true;
    }

    // Moves every waiting element, in order, to the end of out.
    void take_all(list_type& out)
    {
        auto_locker guard(&lock_);
        out.splice(out.end(), items_);
        signal_.clear();
    }

    // Adds the elements, in order, after those waiting; an empty list changes nothing.
    void append(list_type elements)
    {
        if (elements.empty())
            return;
        auto_locker guard(&lock_);
        items_.splice(items_.end(), elements);
        signal_.fire();
    }

    void clear()
    {
        auto_locker guard(&lock_);
        items_.clear();
        signal_.clear();
    }

    std::size_t size() const
    {
        auto_locker guard(&lock_);
        return items_.size();
    }

    // Set while elements wait; to wait on, never to fire or clear.
    const win_sig& signal() const { return signal_; }

  private:
    win_sig signal_;
    Locker lock_;
    list_type items_; // guarded by lock_
};
