/*
 * Answers texts from a map and logs the requested ids, both under one mutex that const reads lock
 * too.
 */
#include "station/core/texts/recording_string_source.h"

recording_string_source::recording_string_source(std::map<std::uint32_t, std::string> texts)
    : texts_(std::move(texts))
{
}

std::string recording_string_source::text(std::uint32_t id) const
{
    std::lock_guard lock(mutex_);
    // Logged before the lookup, so an id without a text is recorded as well.
    requested_.push_back(id);
    const auto found = texts_.find(id);
    return found == texts_.end() ? std::string() : found->second;
}

void recording_string_source::set(std::uint32_t id, std::string text)
{
    std::lock_guard lock(mutex_);
    texts_[id] = std::move(text);
}

std::vector<std::uint32_t> recording_string_source::requested() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}
