/*
 * Builds, copies, grows and serialises an inventory record whose first entry lives inline and
 * whose later ones sit in a heap array of count_ - 1. A fresh record already counts one zeroed
 * entry. add_entry keeps count_ and the header's total length in step, and write sends that stored
 * length as it is, while read replaces both with what the stream holds.
 */
#include "station/host/protocol/hw_inventory_wrapper_v1.h"

#include <algorithm>

#include "station/host/protocol/host_messages.h"
#include "streams/in_stream_interface.h"
#include "streams/out_stream_interface.h"

namespace {

// 8 header bytes, 2 for the count, 2 for the flag and 12 for one entry.
constexpr std::uint16_t one_entry_length = 24;

void write_entry(out_stream_interface& out, const hw_inventory_entry& e)
{
    for (std::uint16_t w : e)
        out << static_cast<unsigned short>(w);
}

void read_entry(in_stream_interface& in, hw_inventory_entry& e)
{
    for (std::uint16_t& w : e) {
        unsigned short v = 0;
        in >> v;
        w = v;
    }
}

} // namespace

hw_inventory_wrapper_v1::hw_inventory_wrapper_v1()
    : header_(one_entry_length, 0, 0, msg_id::inventory)
{
}

hw_inventory_wrapper_v1::hw_inventory_wrapper_v1(const hw_inventory_wrapper_v1& other)
    : header_(other.header_), count_(other.count_), first_flag_(other.first_flag_),
      first_(other.first_), further_(other.copy_further())
{
}

hw_inventory_wrapper_v1& hw_inventory_wrapper_v1::operator=(const hw_inventory_wrapper_v1& other)
{
    if (this == &other)
        return *this;
    // Copied before any member changes, so a failed allocation leaves this record intact.
    further_ = other.copy_further();
    header_ = other.header_;
    count_ = other.count_;
    first_flag_ = other.first_flag_;
    first_ = other.first_;
    return *this;
}

hw_inventory_wrapper_v1::~hw_inventory_wrapper_v1() = default;

std::unique_ptr<hw_inventory_entry[]> hw_inventory_wrapper_v1::copy_further() const
{
    if (count_ < 2 || !further_)
        return nullptr;
    auto copy = std::make_unique<hw_inventory_entry[]>(count_ - 1);
    std::copy(further_.get(), further_.get() + count_ - 1, copy.get());
    return copy;
}

hw_inventory_entry* hw_inventory_wrapper_v1::entry(std::uint32_t index)
{
    if (index == 0)
        return &first_;
    if (index < count_ && further_)
        return &further_[index - 1];
    return nullptr;
}

// The cast is sound because the other overload modifies nothing.
const hw_inventory_entry* hw_inventory_wrapper_v1::entry(std::uint32_t index) const
{
    return const_cast<hw_inventory_wrapper_v1*>(this)->entry(index);
}

// Growing replaces the further_ array, so pointers that entry() gave for index 1 and up dangle
// afterwards. The length limit bites first: from a fresh record, 5460 entries make 65532 bytes and
// the next is refused.
bool hw_inventory_wrapper_v1::add_entry(const hw_inventory_entry& e)
{
    // Both are u16 on the wire.
    if (count_ == 0xFFFF || header_.total_length > 0xFFFF - entry_size)
        return false;
    if (count_ == 0) {
        first_ = e;
        first_flag_ = 1;
        count_ = 1;
        header_.total_length = static_cast<std::uint16_t>(header_.total_length + entry_size);
        return true;
    }
    // With count_ 3, two further entries are copied, e lands at index 2 and count_ becomes 4.
    // Allocating first means a throw changes nothing.
    auto grown = std::make_unique<hw_inventory_entry[]>(count_);
    if (further_)
        std::copy(further_.get(), further_.get() + count_ - 1, grown.get());
    grown[count_ - 1] = e;
    further_ = std::move(grown);
    ++count_;
    header_.total_length = static_cast<std::uint16_t>(header_.total_length + entry_size);
    return true;
}

void hw_inventory_wrapper_v1::write(out_stream_interface& out) const
{
    msg_header::write(out, header_);
    out << static_cast<unsigned short>(count_) << static_cast<unsigned short>(first_flag_);
    if (first_flag_ == 1)
        write_entry(out, first_);
    for (std::uint32_t i = 1; i < count_ && further_; ++i)
        write_entry(out, further_[i - 1]);
}

void hw_inventory_wrapper_v1::read(in_stream_interface& in)
{
    msg_header header;
    msg_header::read(in, header);
    unsigned short count = 0;
    unsigned short flag = 0;
    in >> count >> flag;
    // Starts from the current first entry, which therefore survives when the flag is not 1.
    hw_inventory_entry first = first_;
    if (flag == 1)
        read_entry(in, first);
    std::unique_ptr<hw_inventory_entry[]> further;
    if (count >= 2) {
        further = std::make_unique<hw_inventory_entry[]>(count - 1);
        for (unsigned i = 0; i + 1 < count; ++i)
            read_entry(in, further[i]);
    }
    // Nothing from here on can throw, which makes the update all or nothing.
    header_ = header;
    count_ = count;
    first_flag_ = flag;
    first_ = first;
    further_ = std::move(further);
}
