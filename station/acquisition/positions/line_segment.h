// A directed, inclusive stretch of track positions or image lines; a plain value, never shared.
#pragma once

#include <cstdint>

// Runs forwards when first <= last and backwards when first > last; both ends belong to it.
// All end arithmetic wraps around in 32 bits, as positions of a long run may.
class line_segment
{
  public:
    line_segment() = default;
    explicit line_segment(std::int32_t v) : first_(v), last_(v) {}
    line_segment(std::int32_t first, std::int32_t last) : first_(first), last_(last) {}
    line_segment(const line_segment&) = default;
    line_segment& operator=(const line_segment&) = default;
    virtual ~line_segment() = default;

    std::int32_t first() const { return first_; }
    std::int32_t last() const { return last_; }
    void set_first(std::int32_t v) { first_ = v; }
    void set_last(std::int32_t v) { last_ = v; }
    void set_both(std::int32_t v) { first_ = last_ = v; }
    line_segment& collapse_to_first();
    line_segment& collapse_to_last();
    std::int32_t min_position() const;
    std::int32_t max_position() const;

    bool is_point() const { return first_ == last_; }
    bool is_point_at(std::int32_t v) const { return first_ == v && last_ == v; }

    bool is_ascending() const { return first_ <= last_; }
    // +1 forwards, -1 backwards, 0 for a point.
    std::int32_t direction() const;
    line_segment& reverse();
    // True when the ends were swapped.
    bool make_ascending();
    bool make_descending();
    // Gives other this segment's direction (a point counts as ascending); true when other swapped.
    bool align_direction(line_segment& other) const;

    // Positive for an ascending segment or a point, the negated length for a descending one.
    std::int32_t signed_length() const;
    // Positions held; a segment over all 2^32 positions reads 0.
    std::uint32_t length() const;
    std::int32_t centre() const;
    void set_length(std::uint32_t n);
    void set_length_from_last(std::uint32_t n);
    void resize_around_centre(std::uint32_t n);
    void widen(std::uint32_t n);
    void grow_first(std::uint32_t n);
    void grow_last(std::uint32_t n);
    // Moves both ends inward by n/2 when the span exceeds n; false when nothing changed.
    bool shrink_ends(std::uint32_t n);
    // Remove and return the last or first n positions when the span exceeds n, else (0, 0).
    line_segment cut_tail(std::uint32_t n);
    line_segment cut_head(std::uint32_t n);
    // Scale the span of an ascending, non-point segment by f > 1, keeping first; others stay.
    void stretch(double f);
    void shrink(double f);

    bool contains(std::int32_t p) const;
    bool is_before(std::int32_t p) const;
    bool is_after(std::int32_t p) const;
    bool reaches_before(const line_segment& other) const;
    bool reaches_after(const line_segment& other) const;

    bool intersects(const line_segment& other) const;
    // Always ascending; (0, 0) when the two share no position.
    line_segment intersection(const line_segment& other) const;
    std::uint32_t overlap(const line_segment& other) const;

    void extend_to(std::int32_t p);
    void unite(const line_segment& other);
    line_segment extended_to(std::int32_t p) const;
    line_segment united(const line_segment& other) const;

    // The positions between p (or other) and this segment's start or end; a point at the end
    // itself when there are none.
    line_segment gap_before(std::int32_t p) const;
    line_segment gap_before(const line_segment& other) const;
    line_segment gap_after(std::int32_t p) const;
    line_segment gap_after(const line_segment& other) const;

    line_segment operator+(std::int32_t n) const;
    line_segment operator-(std::int32_t n) const;
    line_segment operator*(std::int32_t k) const;
    line_segment& operator+=(std::int32_t n);
    line_segment& operator-=(std::int32_t n);
    line_segment& operator*=(std::int32_t k);
    void shift(std::int32_t n);

    bool operator==(const line_segment& other) const
    {
        return first_ == other.first_ && last_ == other.last_;
    }
    bool operator!=(const line_segment& other) const { return !(*this == other); }

  private:
    // The distance between the ends, exact for every pair of ends.
    std::uint32_t span() const;

    std::int32_t first_ = 0;
    std::int32_t last_ = 0;
};
