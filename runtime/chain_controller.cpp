/*
 * Forwards each call to an owned implementation object, which holds the reference to the shared
 * chain.
 */
#include "runtime/chain_controller.h"

#include "runtime/chain_controller_imp.h"

chain_controller::chain_controller() : imp_(std::make_unique<chain_controller_imp>()) {}

chain_controller::chain_controller(const chain_controller& other)
    : imp_(std::make_unique<chain_controller_imp>(*other.imp_))
{
}

chain_controller& chain_controller::operator=(const chain_controller& other)
{
    // Keeps the implementation object and switches only its chain, so self-assignment changes
    // nothing.
    imp_->join(*other.imp_);
    return *this;
}

chain_controller::~chain_controller() = default;

unsigned long chain_controller::get_tag() const
{
    return imp_->tag();
}

void chain_controller::set_terminal_cmd(const clonable_cmd& cmd)
{
    imp_->set_terminal(cmd);
}
