/*
 * Manages one counted reference to a chain: construction takes it, join() swaps it and destruction
 * gives it back.
 */
#include "runtime/chain_controller_imp.h"

#include "runtime/chain_tag.h"

// A new chain_tag already counts one reference, so no acquire() is needed here.
chain_controller_imp::chain_controller_imp() : chain_(new chain_tag) {}

chain_controller_imp::chain_controller_imp(const chain_controller_imp& other) : chain_(other.chain_)
{
    chain_->acquire();
}

chain_controller_imp::~chain_controller_imp()
{
    chain_tag::release(chain_);
}

void chain_controller_imp::join(const chain_controller_imp& other)
{
    chain_tag* old;
    {
        auto_locker guard(&lock_);
        if (chain_ == other.chain_)
            return;
        // Taken before the own reference is dropped, so the new chain is counted before this
        // object points to it.
        other.chain_->acquire();
        old = chain_;
        chain_ = other.chain_;
    }
    // Outside the lock: the release may run the old chain's terminal command.
    chain_tag::release(old);
}

unsigned long chain_controller_imp::tag() const
{
    auto_locker guard(&lock_);
    return chain_->id();
}

void chain_controller_imp::set_terminal(const clonable_cmd& cmd)
{
    auto_locker guard(&lock_);
    chain_->set_terminal(cmd);
}
