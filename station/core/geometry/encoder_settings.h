// The image geometry: encoder pulses per inch, reduction factor, image height in inches and
// the encoder's direction. One process-wide record, constant-initialised to the defaults (so
// no reader ever sees PPI 0), written once by the start-up code before any worker thread
// starts and read everywhere without a lock.
#pragma once

#include <cstdint>
#include <string>

class encoder_settings
{
  public:
    static constexpr std::uint32_t default_ppi = 96;
    static constexpr std::uint32_t default_image_inches = 24;
    static constexpr std::uint32_t default_res_reduction_factor = 1;
    // At least one line per sixteenth of an inch, the unit of every host position; at most what
    // the track ring and the grab ring are sized for.
    static constexpr std::int32_t min_lines_per_inch = 16;
    static constexpr std::int32_t max_lines_per_inch = 96;
    // Up to eight encoder pulses to one camera line.
    static constexpr std::int32_t max_res_reduction_factor = 8;
    // Fewer lines would not make one frame of the set-up image.
    static constexpr std::int32_t min_image_lines = 128;
    // Twice the 24-inch image the host is served. The rail display keeps a square buffer as
    // wide as the image is tall (4,608 lines at most: 21 MB), and such an image lies far
    // inside half the track ring (300 feet), so that it can always be cut whole.
    static constexpr std::int32_t max_image_inches = 48;

    constexpr encoder_settings() = default;

    // The process-wide record.
    static encoder_settings& global();

    // Sets all four fields from the configuration. A geometry outside the ranges above is
    // refused: PPI, ImageInches and ResReductionFactor then take their defaults, Standard is
    // kept, the result is false and *refusal (when given) names the first value refused.
    bool assign(std::int32_t ppi, std::int32_t image_inches, bool standard,
                std::int32_t res_reduction_factor, std::string* refusal = nullptr);

    // Signed 32-bit, truncated toward zero.
    std::int32_t lines_per_inch() const;
    std::int32_t lines_per_sixteenth() const;
    std::int32_t image_lines() const;

    constexpr std::uint32_t ppi() const { return ppi_; }
    constexpr std::uint32_t image_inches() const { return image_inches_; }
    constexpr bool standard() const { return standard_ != 0; }
    constexpr std::uint32_t res_reduction_factor() const { return res_reduction_factor_; }
    void set_ppi(std::uint32_t ppi) { ppi_ = ppi; }
    void set_image_inches(std::uint32_t inches) { image_inches_ = inches; }
    void set_standard(bool standard) { standard_ = standard ? 1 : 0; }
    void set_res_reduction_factor(std::uint32_t factor) { res_reduction_factor_ = factor; }

  private:
    std::uint32_t ppi_ = default_ppi;
    std::uint32_t image_inches_ = default_image_inches;
    std::uint8_t standard_ = 1;
    std::uint32_t res_reduction_factor_ = default_res_reduction_factor;
};

// Grab buffers of a digitizer: lines_per_inch x 120 / 128.
std::int32_t grab_buffer_count(const encoder_settings& settings);
