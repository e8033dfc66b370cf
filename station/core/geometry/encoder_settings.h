// The image geometry: encoder pulses per inch, reduction factor, image height in inches and
// the encoder's direction. One process-wide record, constant-initialised to the defaults (so
// no reader ever sees PPI 0), written once by the start-up code before any worker thread
// starts and read everywhere without a lock.
#pragma once

#include <cstdint>

class encoder_settings
{
  public:
    static constexpr std::uint32_t default_ppi = 96;
    static constexpr std::uint32_t default_image_inches = 24;
    static constexpr std::uint32_t default_res_reduction_factor = 1;
    // Fewer lines would not make a usable image.
    static constexpr std::int32_t min_image_lines = 128;
    // The track ring and the grab ring are sized for at most this many lines per inch.
    static constexpr std::int32_t max_lines_per_inch = 96;

    constexpr encoder_settings() = default;

    // The process-wide record.
    static encoder_settings& global();

    // Sets all four fields from the configuration. A geometry that would break the derived
    // values (a zero factor, fewer than one line per sixteenth, fewer than 128 image lines,
    // or a product that overflows) is refused: PPI, ImageInches and ResReductionFactor then
    // take their defaults; Standard is kept. False when the defaults were taken.
    bool assign(std::int32_t ppi, std::int32_t image_inches, bool standard,
                std::int32_t res_reduction_factor);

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
