/*
 * Forwards system calls to a target and keeps that target's references in step. Copying, assigning
 * and destroying a proxy go through set, the one place where references change hands. Without a
 * target the identifier is 0, and free and alloc do nothing.
 */
#include "station/acquisition/mil/mil_system_proxy.h"

#include "station/acquisition/mil/mil_system_impl.h"

mil_system_proxy::mil_system_proxy(mil_system_impl* target)
{
    set(target);
}

mil_system_proxy::mil_system_proxy(const mil_system_proxy& other) : mil_system(other)
{
    set(other.target_);
}

mil_system_proxy& mil_system_proxy::operator=(const mil_system_proxy& other)
{
    if (this != &other) {
        set(other.target_);
    }
    return *this;
}

mil_system_proxy::~mil_system_proxy()
{
    set(nullptr);
}

void mil_system_proxy::set(mil_system_impl* target)
{
    // Without this test, setting the same target again would release its reference before taking
    // it anew, and a count could touch zero in between.
    if (target == target_) {
        return;
    }
    if (target_ != nullptr) {
        target_->release();
    }
    target_ = target;
    if (target_ != nullptr) {
        target_->add_ref();
    }
}

std::uint64_t mil_system_proxy::id() const
{
    return target_ == nullptr ? 0 : target_->id();
}

void mil_system_proxy::free()
{
    if (target_ != nullptr) {
        target_->free();
    }
}

void mil_system_proxy::alloc(bool gige)
{
    if (target_ != nullptr) {
        target_->alloc(gige);
    }
}
