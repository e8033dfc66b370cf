// The stream library's readers: a stipple input buffer over segments of every length, read
// directly and through the big-endian network stream, skipped, copied, snapshotted, cleared
// and rewound in the order the input gives. A flat copy of the listed bytes says what every
// read must give. Each segment is its own allocation, freed when the buffer forgets it, so the
// sanitizer sees any read outside the listed bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "streams/network_instream.h"
#include "streams/stipple_buffer_state.h"
#include "streams/stipple_inbuf.h"
#include "streams/stream_error.h"

namespace {

// The step is the number of the operation counted from 0, which tells how far the input got before
// the model and the buffer disagreed.
[[noreturn]] void fail(const char* what, std::size_t step)
{
    std::fprintf(stderr, "stream reader: %s (operation %zu)\n", what, step);
    std::abort();
}

// The operations, one byte each with an argument byte where they need one.
class script
{
  public:
    script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    // Past the end this gives 0, so an operation cut short by the end of the input still runs,
    // with zeros for its missing arguments.
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Pairs the buffer's saved state with what the model knew at that moment, so that restore can tell
// whether the state still describes the bytes now listed.
struct snapshot
{
    bool taken = false;
    stipple_buffer_state state;
    std::size_t position = 0;
    std::size_t size = 0;
    std::uint32_t generation = 0;
};

// Drives the real buffer in_ and a simple model of it, bytes_ with position_, through the same
// operations. After each operation the two must agree on the size and on the bytes left, which
// also shows whether a refused operation moved the buffer.
class reader_model
{
  public:
    explicit reader_model(script& s) : script_(s), net_(in_) {}

    void run()
    {
        for (std::size_t step = 0; !script_.done(); ++step) {
            step_ = step;
            operate(script_.next());
            if (in_.get_size() != bytes_.size())
                fail("size differs from the listed bytes", step);
            if (in_.remainder() != bytes_.size() - position_)
                fail("remainder differs from the bytes not read", step);
        }
    }

  private:
    void operate(std::uint8_t op)
    {
        // The low four bits choose the operation, and 9 to 15 fall to the default, a single read.
        // There the lowest bit picks the network stream and the high four bits the type: 0x59 has
        // 9 below, is odd and has 5 above, so it reads an int through net_.
        switch (op % 16) {
        case 0:
        case 1:
            // One to 24 bytes, never an empty segment.
            add(1 + script_.next() % 24);
            return;
        case 2:
            read_all_widths(false);
            return;
        case 3:
            read_all_widths(true);
            return;
        case 4:
            skip(script_.next());
            return;
        case 5:
            take(script_.next() % slots_.size());
            return;
        case 6:
            restore(script_.next() % slots_.size());
            return;
        case 7:
            clear();
            return;
        case 8:
            read_copy();
            return;
        default:
            read_one(op, (op & 1) != 0);
            return;
        }
    }

    void add(std::size_t n)
    {
        // Allocated at exactly n bytes, so that a read one byte too far leaves the allocation
        // instead of landing in a neighbouring segment.
        auto segment = std::make_unique<std::uint8_t[]>(n);
        for (std::size_t i = 0; i < n; ++i)
            segment[i] = script_.next();
        in_.add(segment.get(), n);
        bytes_.insert(bytes_.end(), segment.get(), segment.get() + n);
        // Moving the pointer leaves the bytes where they are, so the address given to in_ stays
        // good until clear.
        segments_.push_back(std::move(segment));
    }

    void clear()
    {
        // The buffer forgets the segments before their memory is freed. The new generation then
        // marks the snapshots taken earlier as being of bytes that are gone.
        in_.clear();
        segments_.clear();
        bytes_.clear();
        position_ = 0;
        ++generation_;
    }

    void skip(std::uint8_t arg)
    {
        const std::size_t left = bytes_.size() - position_;
        // Arguments below 200 skip 0 to 39 bytes; the others aim at the end. With 10 bytes left,
        // 200 gives 9, 201 gives 10 and 202 gives 11, which must be refused. With none left, 200
        // wraps to the largest size_t, which must be refused too.
        const std::size_t n = arg < 200 ? arg % 40 : left + (arg - 200) % 3 - 1;
        try {
            in_.skip(n);
        } catch (stream_error code) {
            // Running out of bytes is the one accepted error, and only for a skip longer than what
            // is left. position_ then stays, so the check in run sees a refused skip that moved.
            if (code != err_buffer_exhausted || n <= left)
                fail("skip threw", step_);
            return;
        }
        if (n > left)
            fail("skip past the end did not throw", step_);
        position_ += n;
    }

    // An earlier snapshot in the slot is overwritten.
    void take(std::size_t slot)
    {
        snapshot& s = slots_[slot];
        s.taken = true;
        s.state = in_;
        s.position = position_;
        s.size = bytes_.size();
        s.generation = generation_;
    }

    void restore(std::size_t slot)
    {
        const snapshot& s = slots_[slot];
        if (!s.taken)
            return;
        in_ = s.state;
        // Within one generation bytes are only added, so an equal size and an equal generation
        // together mean the same bytes, and the saved position holds. A snapshot taken at 8 bytes
        // no longer fits once 4 more are added.
        if (s.size != bytes_.size()) {
            return; // refused: the remainder check after the operation sees a change
        } else if (s.generation == generation_) {
            position_ = s.position;
        } else {
            // A snapshot of bytes since forgotten: the buffer may refuse it or take it, but
            // only as a position inside what it lists now, which every later read checks.
            if (in_.remainder() > bytes_.size())
                fail("restore left a remainder beyond the buffer", step_);
            // Follows the buffer's own answer: with 12 bytes listed and 5 left, the position
            // becomes 7. The check above keeps the subtraction from wrapping.
            position_ = bytes_.size() - in_.remainder();
        }
    }

    // A copy reads on from the same position without moving the original.
    void read_copy()
    {
        stipple_inbuf copy(in_);
        // expect_read moves position_ as if the original had been read, so it is put back before
        // the original is checked and before the second copy reads.
        const std::size_t before = position_;
        expect_read<unsigned int>(copy, false);
        const std::size_t moved = position_;
        position_ = before;
        if (in_.remainder() != bytes_.size() - before)
            fail("reading a copy moved the original", step_);
        stipple_inbuf assigned;
        assigned = in_;
        expect_read<unsigned int>(assigned, false);
        // Both copies must end at the same place: 4 bytes further, or unmoved if fewer than 4 were
        // left.
        if (position_ != moved)
            fail("an assigned copy read otherwise than a constructed one", step_);
        position_ = before;
    }

    void read_all_widths(bool network)
    {
        read_one(9, network);
        read_one(11, network);
        read_one(13, network);
        read_one(15, network);
    }

    void read_one(std::uint8_t op, bool network)
    {
        // Reads through net_ use up the bytes of in_, so one position_ serves both. The cast gives
        // both branches the same type.
        in_stream_interface& s = network ? static_cast<in_stream_interface&>(net_) : in_;
        // The high four bits reach 15, so 11 to 15 wrap round to the first five types; 10 is
        // double.
        switch ((op >> 4) % 11) {
        case 0:
            expect_read<bool>(s, network);
            return;
        case 1:
            expect_read<char>(s, network);
            return;
        case 2:
            expect_read<unsigned char>(s, network);
            return;
        case 3:
            expect_read<short>(s, network);
            return;
        case 4:
            expect_read<unsigned short>(s, network);
            return;
        case 5:
            expect_read<int>(s, network);
            return;
        case 6:
            expect_read<unsigned int>(s, network);
            return;
        case 7:
            expect_read<long>(s, network);
            return;
        case 8:
            expect_read<unsigned long>(s, network);
            return;
        case 9:
            expect_read<float>(s, network);
            return;
        default:
            expect_read<double>(s, network);
            return;
        }
    }

    // The wire width: long and unsigned long take four bytes.
    template <class T> static constexpr std::size_t width()
    {
        // Only 8-byte integers shrink to 4; a double keeps its 8 bytes.
        return sizeof(T) == 8 && !std::is_floating_point_v<T> ? 4 : sizeof(T);
    }

    // Needs at least width<T>() unread bytes, which expect_read makes sure of before it calls.
    template <class T> T expected_value(bool network) const
    {
        constexpr std::size_t w = width<T>();
        std::array<std::uint8_t, w> wire{};
        std::memcpy(wire.data(), bytes_.data() + position_, w);
        // Reverses the whole value: 12 34 56 78 becomes 78 56 34 12. A single byte is left as it
        // is.
        if (network)
            for (std::size_t i = 0; i < w / 2; ++i)
                std::swap(wire[i], wire[w - 1 - i]);
        // Any non-zero byte counts as true; copying such a byte straight into a bool could make an
        // invalid one.
        if constexpr (std::is_same_v<T, bool>) {
            return wire[0] != 0;
        } else if constexpr (std::is_same_v<T, long>) {
            // Going through 32 bits extends the sign: the network bytes FF FF FF FE give -2 as
            // long, but 4294967294 as unsigned long.
            std::int32_t v;
            std::memcpy(&v, wire.data(), 4);
            return v;
        } else if constexpr (std::is_same_v<T, unsigned long>) {
            std::uint32_t v;
            std::memcpy(&v, wire.data(), 4);
            return v;
        } else {
            T v;
            std::memcpy(&v, wire.data(), sizeof v);
            return v;
        }
    }

    template <class T> void expect_read(in_stream_interface& s, bool network)
    {
        constexpr std::size_t w = width<T>();
        // position_ never passes the end of bytes_, so the subtraction cannot wrap.
        const bool fits = bytes_.size() - position_ >= w;
        T value{};
        // A bool gets true instead of the fill pattern, which is no valid bool.
        if constexpr (std::is_same_v<T, bool>)
            value = true;
        else
            std::memset(&value, 0xA5, sizeof value);
        T untouched;
        std::memcpy(&untouched, &value, sizeof value);
        try {
            s >> value;
        } catch (stream_error code) {
            if (code != err_buffer_exhausted || fits)
                fail("a read that fits threw", step_);
            // A refused read must leave the destination as it was, down to the last byte.
            if (std::memcmp(&value, &untouched, sizeof value) != 0)
                fail("a refused read wrote its destination", step_);
            return;
        }
        if (!fits)
            fail("a read past the end did not throw", step_);
        const T expected = expected_value<T>(network);
        // Compared as bytes, since the input can form a NaN, which is not equal to itself.
        if (std::memcmp(&value, &expected, sizeof value) != 0)
            fail(network ? "a network read gave other bytes" : "a read gave other bytes", step_);
        position_ += w;
    }

    script& script_;
    // Declared before net_, which is constructed from it.
    stipple_inbuf in_;
    network_instream net_;
    std::vector<std::unique_ptr<std::uint8_t[]>> segments_;
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::uint32_t generation_ = 0;
    std::array<snapshot, 4> slots_;
    std::size_t step_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    script s(data, size);
    // Each input gets a new model, so no bytes or snapshots carry over to the next.
    reader_model model(s);
    model.run();
    return 0;
}
