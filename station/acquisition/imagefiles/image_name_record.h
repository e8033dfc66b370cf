// A number with a name prefix and suffix, and the time-of-day suffix maker, kept beside the
// image file helpers for naming extra image files. Nothing in the station uses them yet.
// Plain value; one thread at a time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class image_name_record
{
  public:
    // The prefix comes from its source, which has no text yet (empty).
    image_name_record();

    // The suffix comes from its source, which has no text yet (empty).
    void set_suffix();
    void set_number(std::uint32_t number) { number_ = number; }

    std::uint32_t number() const { return number_; }
    const std::string& prefix() const { return prefix_; }
    const std::string& suffix() const { return suffix_; }

    // "_" and the local hour, minute and second, each in decimal without leading zeros
    // (09:05:03 gives "_953").
    static std::string time_suffix();
    static std::string time_suffix(const std::tm& local);

  private:
    std::uint32_t number_ = 0;
    std::string prefix_;
    std::string suffix_;
};
