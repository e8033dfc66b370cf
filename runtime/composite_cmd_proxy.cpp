/*
 * Forwards the composite operations to a list object that is created with the proxy and kept for
 * its whole life. Copies build a new list and assignment copies into the existing one, so imp_ is
 * never null.
 */
#include "runtime/composite_cmd_proxy.h"

#include "runtime/composite_cmd_imp.h"

composite_cmd_proxy::composite_cmd_proxy() : imp_(std::make_unique<composite_cmd_imp>()) {}

composite_cmd_proxy::composite_cmd_proxy(const composite_cmd_proxy& other)
    : composite_cmd_base(other), imp_(std::make_unique<composite_cmd_imp>(*other.imp_))
{
}

composite_cmd_proxy& composite_cmd_proxy::operator=(const composite_cmd_proxy& other)
{
    *imp_ = *other.imp_;
    return *this;
}

composite_cmd_proxy::~composite_cmd_proxy() = default;

void composite_cmd_proxy::add(const clonable_cmd& cmd)
{
    imp_->add(cmd);
}

void composite_cmd_proxy::clear()
{
    imp_->clear();
}

bool composite_cmd_proxy::do_cmd()
{
    return imp_->do_cmd();
}

// The result belongs to the caller; composite_cmd_imp::add, for one, puts it straight into a
// unique_ptr.
clonable_cmd* composite_cmd_proxy::clone() const
{
    return new composite_cmd_proxy(*this);
}
