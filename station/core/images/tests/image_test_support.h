// Test images whose rows can be told apart, and a recording stand-in for the operator box.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/memblock_proxy.h"
#include "station/core/texts/message_sink.h"
#include "station/core/texts/recording_string_source.h"

// A pixel value that differs between any two of the first 65536 rows somewhere in a row.
inline std::uint8_t pattern(std::uint32_t x, std::uint32_t y)
{
    return static_cast<std::uint8_t>(x * 31u + (x & 1 ? y >> 8 : y) * 17u + 1u);
}

inline mem_2D_buf patterned(std::uint32_t w, std::uint32_t h)
{
    mem_2D_buf img;
    img.resize({w, h});
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.data()[std::uint64_t(y) * w + x] = pattern(x, y);
    return img;
}

inline mem_2D_buf filled(std::uint32_t w, std::uint32_t h, std::uint8_t v)
{
    mem_2D_buf img;
    img.resize({w, h});
    img.fill(v);
    return img;
}

// True when w bytes of row dy of dst equal row sy of the pattern.
inline bool row_is_pattern(const _matrix_2D& dst, std::uint32_t dy, std::uint32_t sy,
                           std::uint32_t w)
{
    const std::uint8_t* d = dst.data() + dy * dst.pitch();
    for (std::uint32_t x = 0; x < w; ++x)
        if (d[x] != pattern(x, sy))
            return false;
    return true;
}

inline bool row_is(const _matrix_2D& dst, std::uint32_t dy, std::uint32_t x0, std::uint32_t x1,
                   std::uint8_t v)
{
    const std::uint8_t* d = dst.data() + dy * dst.pitch();
    for (std::uint32_t x = x0; x < x1; ++x)
        if (d[x] != v)
            return false;
    return true;
}

// A patterned image held in memory with rows further apart than their width.
class padded_view
{
  public:
    padded_view(std::uint32_t w, std::uint32_t h, std::uint32_t pitch)
        : bytes_(std::size_t(pitch) * h, 0xEE)
    {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                bytes_[std::size_t(y) * pitch + x] = pattern(x, y);
        view_.set_width(w);
        view_.set_height(h);
        view_.set_pitch(pitch);
        view_.set_data(bytes_.data());
    }
    memblock_proxy& view() { return view_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    memblock_proxy view_;
};

// Records the operator messages, with the texts of the string numbers as "text <n>".
class recording_sink : public message_sink
{
  public:
    recording_sink() : texts_({{142, "text 142"}, {121, "text 121"}})
    {
        string_source::install(&texts_);
        install(this);
    }
    ~recording_sink() override
    {
        install(nullptr);
        string_source::install(nullptr);
    }
    void show(kind k, const std::string& text, const std::string& caption) override
    {
        shown.emplace_back(k == kind::error ? "error" : "warning", text, caption);
    }
    std::vector<std::tuple<std::string, std::string, std::string>> shown;

  private:
    recording_string_source texts_;
};
