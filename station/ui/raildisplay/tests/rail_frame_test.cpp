#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "station/ui/raildisplay/rail_frame.h"
#include "station/ui/raildisplay/tests/rail_test_support.h"

namespace {

class RailFrameRulerTest : public RailFixture
{
  protected:
    // The value of the row's first columns, -1 when they are not all one value.
    static int row_value(const mem_2D_buf& image, std::uint32_t row, std::uint32_t columns)
    {
        const std::uint8_t* p = image.data() + row * image.width();
        for (std::uint32_t x = 1; x < columns; ++x) {
            if (p[x] != p[0]) {
                return -1;
            }
        }
        return p[0];
    }
};

struct ruler_case
{
    const char* name;
    std::uint32_t ppi;
    std::uint32_t height;
    // Every marked row and its value; all other rows are 0 (outside the centre marker).
    std::map<std::uint32_t, int> rows;
};

void PrintTo(const ruler_case& c, std::ostream* os)
{
    *os << c.name;
}

std::map<std::uint32_t, int> marks(std::uint32_t lines, std::uint32_t height,
                                   std::map<std::uint32_t, int> thick)
{
    std::map<std::uint32_t, int> rows;
    for (std::uint32_t r = 0; r < height; r += lines) {
        rows[r] = 255;
    }
    for (std::uint32_t r = lines / 2; r < height; r += lines) {
        rows[r] = 175;
    }
    for (auto [r, v] : thick) {
        rows[r] = v;
    }
    return rows;
}

class RulerTableTest : public RailFrameRulerTest, public ::testing::WithParamInterface<ruler_case>
{
};

// Catches inch, half-inch or thick rows at the wrong place or value, at the default 96 lines
// per inch (centre 1152) and at 32 (centre 384).
TEST_P(RulerTableTest, MarksTheRowsOfTheRuler)
{
    const ruler_case& c = GetParam();
    set_lines_per_inch(c.ppi);
    rail_frame frame;
    frame.set_size({512, c.height});
    const mem_2D_buf& ruler = frame.background();
    ASSERT_TRUE(ruler.valid());
    ASSERT_EQ(ruler.width(), 512u);
    ASSERT_EQ(ruler.height(), c.height);
    const std::uint32_t centre = c.height / 2;
    for (std::uint32_t row = 0; row < c.height; ++row) {
        auto it = c.rows.find(row);
        const int expected = it == c.rows.end() ? 0 : it->second;
        // The centre marker takes the right end of the nine rows either side of the centre.
        const bool marked = row + 9 >= centre && row <= centre + 9 && row != centre;
        ASSERT_EQ(row_value(ruler, row, marked ? 502 : 512), expected) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Rulers, RulerTableTest,
                         ::testing::Values(
                             // 144 at the centre and at 12 inches, 96 at 3, 6 and 9 inches.
                             ruler_case{"Lines96", 96, 2304,
                                        marks(96, 2304,
                                              {{1153, 144},
                                               {1151, 144},
                                               {1, 144},
                                               {2303, 144},
                                               {865, 96},
                                               {1439, 96},
                                               {1441, 96},
                                               {577, 96},
                                               {1727, 96},
                                               {1729, 96},
                                               {289, 96},
                                               {2015, 96},
                                               {2017, 96}})},
                             ruler_case{"Lines32", 32, 768,
                                        marks(32, 768,
                                              {{385, 144},
                                               {383, 144},
                                               {1, 144},
                                               {767, 144},
                                               {289, 96},
                                               {479, 96},
                                               {481, 96},
                                               {193, 96},
                                               {575, 96},
                                               {577, 96},
                                               {97, 96},
                                               {671, 96},
                                               {673, 96}})}),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches a centre marker of the wrong shape: rows c±i end in 10 - i bytes of 128, the centre
// row has none.
TEST_F(RailFrameRulerTest, CentreMarkerPointsAtTheCentreRow)
{
    rail_frame frame;
    frame.set_size({512, 2304});
    const mem_2D_buf& ruler = frame.background();
    for (std::uint32_t i = 1; i <= 9; ++i) {
        for (std::uint32_t row : {1152 + i, 1152 - i}) {
            const std::uint32_t first = 512 - 10 + i;
            EXPECT_NE(pixel(ruler, first - 1, row), 128) << "row " << row;
            for (std::uint32_t x = first; x < 512; ++x) {
                ASSERT_EQ(pixel(ruler, x, row), 128) << "row " << row << " column " << x;
            }
        }
    }
    EXPECT_EQ(pixel(ruler, 511, 1152), 255);
    EXPECT_EQ(pixel(ruler, 511, 1162), 0);
    EXPECT_EQ(pixel(ruler, 511, 1142), 0);
    // Row 1153 is a thick row under the marker.
    EXPECT_EQ(pixel(ruler, 502, 1153), 144);
}

// Catches writes outside an image smaller than the marker and the ruler's steps (ASan).
TEST_F(RailFrameRulerTest, TinyImageGetsWhatFits)
{
    rail_frame frame;
    frame.set_size({5, 6});
    const mem_2D_buf& ruler = frame.background();
    ASSERT_EQ(ruler.width(), 5u);
    ASSERT_EQ(ruler.height(), 6u);
    // The centre row 3 is an inch mark; the marker is wider than the image and covers every
    // other row whole.
    for (std::uint32_t row = 0; row < 6; ++row) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            ASSERT_EQ(pixel(ruler, x, row), row == 3 ? 255 : 128) << row << "," << x;
        }
    }
}

// Catches a frame that builds a window the display never gets (no window made yet).
TEST_F(RailFrameRulerTest, FrameWithoutWindowShowsNothing)
{
    rail_frame frame;
    frame.set_size({512, 2304});
    ASSERT_NE(frame.window(), nullptr);
    EXPECT_FALSE(frame.window()->has_window());
    mem_2D_buf image = tagged_image({8, 8});
    frame.show_image(image, 5);
    EXPECT_FALSE(frame.window()->created());
    frame.close_window();
    EXPECT_EQ(frame.window(), nullptr);
    frame.close_window();
}

} // namespace
