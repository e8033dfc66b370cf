// The main dialog's record of the offset and PPI it keeps across runs. Plain data, no lock:
// the user-interface thread owns it.
#pragma once

#include <array>
#include <cstdint>

class display_settings
{
  public:
    std::int32_t offset() const { return offset_; }
    void set_offset(std::int32_t offset) { offset_ = offset; }
    std::uint32_t ppi() const { return ppi_; }
    void set_ppi(std::uint32_t ppi) { ppi_ = ppi; }

    // The four spare words; nothing in the station uses them.
    void copy_block_out(std::array<std::uint32_t, 4>& out) const;
    void copy_block_in(const std::array<std::uint32_t, 4>& in);

  private:
    std::array<std::uint32_t, 4> block_{};
    std::int32_t offset_ = 0;
    std::uint32_t ppi_ = 96;
};
