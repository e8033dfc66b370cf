/*
 * Does the arithmetic of directed, inclusive position ranges held as two 32-bit ends. Ends move
 * through the wrapping helpers plus, minus and times, while sizes come from span(), which
 * subtracts unsigned. Only scaling by a factor goes through floating point, and it stops at the
 * 32-bit limits instead of wrapping. Direction is derived from the ends on each call, so an end
 * that wraps can turn a segment round. Intersections work on ascending copies; extended_to, united
 * and the binary operators also work on a copy and leave the segment as it is.
 */
#include "station/acquisition/positions/line_segment.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "station/acquisition/positions/wrap32.h"

namespace {

// Ends wrap around instead of overflowing.
std::int32_t plus(std::int32_t a, std::uint32_t n)
{
    return wrapped_add(a, n);
}

std::int32_t minus(std::int32_t a, std::uint32_t n)
{
    // Widened before the negation, since negating an unsigned 32-bit value would give a large
    // positive one.
    return wrapped_add(a, -std::int64_t{n});
}

std::int32_t times(std::int32_t a, std::int32_t k)
{
    // Multiplied unsigned because signed overflow is undefined; INT_MAX times 2 comes out as -2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(k));
}

// Half away from zero; a value beyond the 32-bit range stops at its nearest end.
std::int32_t round_to_end(double x)
{
    // The cast below drops the fraction, so half is added away from zero first: 2.5 becomes 3 and
    // -2.5 becomes -3. The limits must be tested before the cast, which is undefined for a value
    // that does not fit.
    const double r = x >= 0.0 ? x + 0.5 : x - 0.5;
    if (r >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483649.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

} // namespace

line_segment& line_segment::collapse_to_first()
{
    last_ = first_;
    return *this;
}

line_segment& line_segment::collapse_to_last()
{
    first_ = last_;
    return *this;
}

std::int32_t line_segment::min_position() const
{
    return std::min(first_, last_);
}

std::int32_t line_segment::max_position() const
{
    return std::max(first_, last_);
}

std::int32_t line_segment::direction() const
{
    if (last_ > first_)
        return 1;
    return last_ < first_ ? -1 : 0;
}

line_segment& line_segment::reverse()
{
    std::swap(first_, last_);
    return *this;
}

// A point counts as ascending and as descending, so neither this nor make_descending ever swaps
// it.
bool line_segment::make_ascending()
{
    if (first_ <= last_)
        return false;
    reverse();
    return true;
}

bool line_segment::make_descending()
{
    if (last_ <= first_)
        return false;
    reverse();
    return true;
}

bool line_segment::align_direction(line_segment& other) const
{
    return is_ascending() ? other.make_ascending() : other.make_descending();
}

std::uint32_t line_segment::span() const
{
    // Unsigned subtraction of the lower end from the higher cannot overflow: INT_MIN..INT_MAX - 1
    // gives 0xFFFFFFFE, where a signed difference would not fit.
    const auto f = static_cast<std::uint32_t>(first_);
    const auto l = static_cast<std::uint32_t>(last_);
    return is_ascending() ? l - f : f - l;
}

std::int32_t line_segment::signed_length() const
{
    const auto n = span() + 1;
    // A length above INT_MAX does not fit and shows the wrong sign: INT_MIN..INT_MAX - 1 holds
    // 0xFFFFFFFF positions and reads -1. Use length() for such segments.
    return is_ascending() ? static_cast<std::int32_t>(n) : static_cast<std::int32_t>(0u - n);
}

std::uint32_t line_segment::length() const
{
    return span() + 1;
}

// The division truncates toward zero, so -3..0 has its centre at -1, not -2.
std::int32_t line_segment::centre() const
{
    // The sum is taken in 64 bits so that ends near the 32-bit limits still give their centre.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(first_) + last_) / 2);
}

// Lays the positions upwards from first whatever the direction was: 10..0 set to 5 becomes 10..14.
void line_segment::set_length(std::uint32_t n)
{
    last_ = minus(plus(first_, n), 1);
}

void line_segment::set_length_from_last(std::uint32_t n)
{
    first_ = plus(minus(last_, n), 1);
}

void line_segment::resize_around_centre(std::uint32_t n)
{
    // The centre and the direction are taken before either end moves; last is then counted from
    // the new first, so the length is exactly n for odd n too. 100..100 resized to 269 starts at
    // 100 - 134 = -34 and ends at -34 + 269 - 1 = 234.
    const std::int32_t c = centre();
    if (is_ascending()) {
        first_ = minus(c, n / 2);
        last_ = minus(plus(first_, n), 1);
    } else {
        first_ = plus(c, n / 2);
        last_ = plus(minus(first_, n), 1);
    }
}

void line_segment::widen(std::uint32_t n)
{
    first_ = minus(first_, n);
    last_ = plus(last_, n);
}

void line_segment::grow_first(std::uint32_t n)
{
    first_ = minus(first_, n);
}

void line_segment::grow_last(std::uint32_t n)
{
    last_ = plus(last_, n);
}

bool line_segment::shrink_ends(std::uint32_t n)
{
    // The ends move by at most n together, so with a span above n they cannot meet or cross, and
    // the direction stays.
    if (span() <= n)
        return false;
    if (is_ascending()) {
        first_ = plus(first_, n / 2);
        last_ = minus(last_, n / 2);
    } else {
        first_ = minus(first_, n / 2);
        last_ = plus(last_, n / 2);
    }
    return true;
}

line_segment line_segment::cut_tail(std::uint32_t n)
{
    // A span above n means at least n + 2 positions, so two or more remain and the rest keeps its
    // direction. The span is compared, not the length, because the length of the whole range reads
    // 0.
    if (span() <= n)
        return {};
    if (is_ascending()) {
        // The tail is built before last_ moves: cutting 3 from 0..9 returns 7..9 and leaves 0..6.
        const line_segment tail(plus(minus(last_, n), 1), last_);
        last_ = minus(last_, n);
        return tail;
    }
    const line_segment tail(minus(plus(last_, n), 1), last_);
    last_ = plus(last_, n);
    return tail;
}

line_segment line_segment::cut_head(std::uint32_t n)
{
    if (span() <= n)
        return {};
    if (is_ascending()) {
        const line_segment head(first_, minus(plus(first_, n), 1));
        first_ = plus(first_, n);
        return head;
    }
    const line_segment head(first_, plus(minus(first_, n), 1));
    first_ = minus(first_, n);
    return head;
}

void line_segment::stretch(double f)
{
    // Written as a negation so that a NaN factor is turned away as well.
    if (!(f > 1.0) || first_ >= last_)
        return;
    const double span_now = static_cast<double>(static_cast<std::int64_t>(last_) - first_);
    last_ = round_to_end(first_ + span_now * f);
}

void line_segment::shrink(double f)
{
    if (!(f > 1.0) || first_ >= last_)
        return;
    const double q = static_cast<double>(static_cast<std::int64_t>(last_) - first_) / f;
    // An infinite factor makes q zero, and the segment is then left unchanged.
    if (q > 0.0)
        last_ = round_to_end(first_ + q);
}

bool line_segment::contains(std::int32_t p) const
{
    if (is_ascending())
        return first_ <= p && p <= last_;
    return last_ <= p && p <= first_;
}

// Before and after follow the direction of travel: for 20..10, position 25 is before and 5 is
// after.
bool line_segment::is_before(std::int32_t p) const
{
    return is_ascending() ? p < first_ : p > first_;
}

bool line_segment::is_after(std::int32_t p) const
{
    return is_ascending() ? p > last_ : p < last_;
}

bool line_segment::reaches_before(const line_segment& other) const
{
    return is_ascending() ? other.min_position() < first_ : other.max_position() > first_;
}

bool line_segment::reaches_after(const line_segment& other) const
{
    return is_ascending() ? other.max_position() > last_ : other.min_position() < last_;
}

bool line_segment::intersects(const line_segment& other) const
{
    line_segment a(*this);
    a.make_ascending();
    line_segment b(other);
    a.align_direction(b);
    // Two ascending ranges share a position exactly when an end of one lies in the other. All four
    // ends are tried, since a range lying inside the other holds neither of its ends.
    return a.contains(b.first_) || a.contains(b.last_) || b.contains(a.first_) ||
           b.contains(a.last_);
}

line_segment line_segment::intersection(const line_segment& other) const
{
    line_segment a(*this);
    a.make_ascending();
    line_segment b(other);
    a.align_direction(b);
    // When b starts inside a, the shared part starts there and stops at the nearer last end: 10..0
    // with 5..20 compares 0..10 and 5..20 and gives 5..10.
    if (a.contains(b.first_))
        return {b.first_, std::min(a.last_, b.last_)};
    if (a.contains(b.last_))
        return {std::max(a.first_, b.first_), b.last_};
    if (b.contains(a.first_))
        return {a.first_, std::min(a.last_, b.last_)};
    if (b.contains(a.last_))
        return {std::max(a.first_, b.first_), a.last_};
    // The same value also stands for two segments that share just position 0, so intersects() has
    // to tell the cases apart.
    return {};
}

std::uint32_t line_segment::overlap(const line_segment& other) const
{
    // Without the test, disjoint segments would count 1, the length of the 0..0 that intersection
    // returns.
    return intersects(other) ? intersection(other).length() : 0;
}

void line_segment::extend_to(std::int32_t p)
{
    if (is_ascending()) {
        if (p < first_)
            first_ = p;
        else if (p > last_)
            last_ = p;
    } else {
        if (p > first_)
            first_ = p;
        else if (p < last_)
            last_ = p;
    }
}

// The direction stays and any gap between the two is filled: 10..20 united with 30..25 becomes
// 10..30.
void line_segment::unite(const line_segment& other)
{
    if (is_ascending()) {
        first_ = std::min(first_, other.min_position());
        last_ = std::max(last_, other.max_position());
    } else {
        last_ = std::min(last_, other.min_position());
        first_ = std::max(first_, other.max_position());
    }
}

line_segment line_segment::extended_to(std::int32_t p) const
{
    line_segment s(*this);
    s.extend_to(p);
    return s;
}

line_segment line_segment::united(const line_segment& other) const
{
    line_segment s(*this);
    s.unite(other);
    return s;
}

line_segment line_segment::gap_before(std::int32_t p) const
{
    // A real gap stops one short of first, so a point at first can only mean that there is none.
    // For 10..20, position 9 gives 9..9 and position 15 gives 10..10. Stepping back from first
    // cannot wrap here, because p lies below it.
    if (is_ascending())
        return p < first_ ? line_segment(p, minus(first_, 1)) : line_segment(first_);
    return p > first_ ? line_segment(p, plus(first_, 1)) : line_segment(first_);
}

line_segment line_segment::gap_before(const line_segment& other) const
{
    return gap_before(is_ascending() ? other.min_position() : other.max_position());
}

line_segment line_segment::gap_after(std::int32_t p) const
{
    if (is_ascending())
        return p > last_ ? line_segment(plus(last_, 1), p) : line_segment(last_);
    return p < last_ ? line_segment(minus(last_, 1), p) : line_segment(last_);
}

line_segment line_segment::gap_after(const line_segment& other) const
{
    // Measured to the far end of other, so the result takes in other's own positions: for 20..10
    // and 5..8 it is 9..5.
    return gap_after(is_ascending() ? other.max_position() : other.min_position());
}

line_segment line_segment::operator+(std::int32_t n) const
{
    return line_segment(*this) += n;
}

line_segment line_segment::operator-(std::int32_t n) const
{
    return line_segment(*this) -= n;
}

line_segment line_segment::operator*(std::int32_t k) const
{
    return line_segment(*this) *= k;
}

line_segment& line_segment::operator+=(std::int32_t n)
{
    shift(n);
    return *this;
}

line_segment& line_segment::operator-=(std::int32_t n)
{
    // A negative n becomes a large unsigned amount, and the wrap-around brings it back:
    // subtracting -1 adds 1.
    first_ = minus(first_, static_cast<std::uint32_t>(n));
    last_ = minus(last_, static_cast<std::uint32_t>(n));
    return *this;
}

line_segment& line_segment::operator*=(std::int32_t k)
{
    first_ = times(first_, k);
    last_ = times(last_, k);
    return *this;
}

void line_segment::shift(std::int32_t n)
{
    first_ = plus(first_, static_cast<std::uint32_t>(n));
    last_ = plus(last_, static_cast<std::uint32_t>(n));
}
