/*
 * Fills the prefix at construction and the suffix only when set_suffix is called, and turns a
 * local time into a short suffix.
 */
#include "station/acquisition/imagefiles/image_name_record.h"

namespace {

std::string prefix_text()
{
    return {};
}

std::string suffix_text()
{
    return {};
}

} // namespace

image_name_record::image_name_record() : prefix_(prefix_text()) {}

void image_name_record::set_suffix()
{
    suffix_ = suffix_text();
}

std::string image_name_record::time_suffix()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one buffer between
    // threads.
    localtime_r(&now, &local);
    return time_suffix(local);
}

std::string image_name_record::time_suffix(const std::tm& local)
{
    std::string suffix = "_";
    suffix += std::to_string(local.tm_hour);
    suffix += std::to_string(local.tm_min);
    suffix += std::to_string(local.tm_sec);
    return suffix;
}
