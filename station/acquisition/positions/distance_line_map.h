// Which ring line holds a travelled distance: the stretches of distance whose lines the
// hysteresis has handed out, oldest first, each with the offset from its distances to the
// lines that hold them. The offset changes where lines were stored without being handed out
// (frames while the vehicle stands or rocks), and a turn leaves a gap of distance that no
// line was handed out for. Its room is fixed at construction, so adding never allocates.
// Not locked: its owner, the track ring, is called one call at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class distance_line_map
{
  public:
    // Room for that many stretches; the oldest is forgotten when a new one finds no room.
    explicit distance_line_map(std::size_t capacity);

    // Distances first..last (first <= last) lie on lines distance + offset. Joined to the
    // newest stretch when it goes on from it with the same offset. Distances the newest
    // stretch already holds keep their line: the part of the range after it is added, if any.
    void add(std::int64_t first, std::int64_t last, std::int64_t offset);
    // The offset for a distance: that of the stretch holding it; in a gap between two
    // stretches, the later one's (the lines of a turn are counted back from the run that
    // follows it); before every stretch the oldest one's, beyond every stretch the newest
    // one's. False, with *offset untouched, while the map is empty.
    bool offset_at(std::int64_t distance, std::int64_t* offset) const;
    // Forgets the stretches whose lines all lie before the line; the newest always stays.
    void forget_lines_before(std::int64_t line);
    void clear();

    std::size_t size() const { return count_; }

  private:
    struct stretch
    {
        std::int64_t first;
        std::int64_t last;
        std::int64_t offset;
    };

    const stretch& at(std::size_t i) const { return stretches_[(head_ + i) % stretches_.size()]; }
    stretch& at(std::size_t i) { return stretches_[(head_ + i) % stretches_.size()]; }

    std::vector<stretch> stretches_; // circular, count_ from head_
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};
