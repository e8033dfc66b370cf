// The hardware inventory message (0x1211): a count, a flag, the first entry and any further
// entries, six u16 each. The station sends it with its one entry. One thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "station/host/protocol/msg_header.h"

class in_stream_interface;
class out_stream_interface;

using hw_inventory_entry = std::array<std::uint16_t, 6>;

class hw_inventory_wrapper_v1
{
  public:
    static constexpr std::uint16_t entry_size = 12;

    hw_inventory_wrapper_v1();
    hw_inventory_wrapper_v1(const hw_inventory_wrapper_v1& other);
    hw_inventory_wrapper_v1& operator=(const hw_inventory_wrapper_v1& other);
    virtual ~hw_inventory_wrapper_v1();

    void set_reserved(std::uint16_t r) { header_.reserved = r; }
    std::uint16_t reserved() const { return header_.reserved; }
    std::uint16_t total_length() const { return header_.total_length; }
    void set_session(std::uint16_t s) { header_.session = s; }
    std::uint16_t session() const { return header_.session; }
    std::uint16_t entry_count() const { return count_; }
    std::uint16_t version() const { return 1; }

    // Index 0 is the first entry, 1 to count - 1 the further ones; null for any other index.
    hw_inventory_entry* entry(std::uint32_t index);
    const hw_inventory_entry* entry(std::uint32_t index) const;
    // Appends e as the last entry; the count grows by one, the total length by one entry.
    // After a read that gave no entries, e becomes the first entry and is written. False,
    // with nothing changed, when the count or the total length would pass 65535.
    bool add_entry(const hw_inventory_entry& e);

    // Header, count, flag, the first entry when the flag is 1, then the further entries.
    void write(out_stream_interface& out) const;
    // Reads header and body; count, flag and entries change only once the whole read has
    // succeeded, so a read that runs out leaves the record as it was.
    void read(in_stream_interface& in);

  private:
    std::unique_ptr<hw_inventory_entry[]> copy_further() const;

    msg_header header_;
    std::uint16_t count_ = 1;
    std::uint16_t first_flag_ = 1;
    hw_inventory_entry first_{};
    std::unique_ptr<hw_inventory_entry[]> further_; // count_ - 1 entries, or null
};
