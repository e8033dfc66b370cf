#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/grabbers/grabber.h"
#include "station/acquisition/imagefiles/grabber_pair.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

// Records what it is asked to extract and answers as told.
class fake_grabber : public grabber
{
  public:
    void positions(std::uint32_t* first, std::uint32_t* last) override
    {
        *first = 0;
        *last = 0;
    }
    void reset() override {}
    void add_frame(const _matrix_2D&) override {}
    bool extract(std::uint32_t start, mem_buf_proxy* image, std::uint32_t*) override
    {
        starts.push_back(start);
        image_widths.push_back(image->width());
        image_heights.push_back(image->height());
        return answer;
    }
    std::uint32_t frame_count() override { return 0; }
    void poll_position() override {}
    bool still_available(std::uint32_t) override { return true; }
    bool range_ready(std::uint32_t, std::int32_t) override { return true; }
    VTracker* tracker() override { return nullptr; }
    void set_ppi(std::uint32_t) override {}

    bool answer = true;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> image_widths;
    std::vector<std::uint32_t> image_heights;
};

image_request request_at(std::int32_t position, std::uint32_t length, std::uint8_t side = 1)
{
    image_request request;
    request.position = position;
    request.length = length;
    request.side = side;
    request.id = 5;
    return request;
}

class GrabberPairTest : public testing::Test
{
  protected:
    GrabberPairTest()
    {
        pair_.set_grabber(&first_, grabber_pair::first_camera_kind);
        pair_.set_grabber(&second_, 1);
    }

    image_buffer_registry registry_;
    fake_grabber first_;
    fake_grabber second_;
    grabber_pair pair_;
};

// Catches a request sent to the other camera's grabber, or the kind test reversed.
TEST_F(GrabberPairTest, SideChoosesTheGrabber)
{
    EXPECT_TRUE(pair_.grab(request_at(1000, 384, 1)));
    EXPECT_TRUE(pair_.grab(request_at(2000, 384, 0), 77));
    EXPECT_EQ(first_.starts, std::vector<std::uint32_t>{1000});
    EXPECT_EQ(second_.starts, std::vector<std::uint32_t>{2000});
}

struct centring_case
{
    const char* name;
    std::int32_t position;
    std::uint32_t length;
    std::uint32_t start;
};

void PrintTo(const centring_case& c, std::ostream* out)
{
    *out << c.name;
}

class GrabberPairCentringTest : public GrabberPairTest,
                                public testing::WithParamInterface<centring_case>
{
};

// Catches centring that rounds the wrong way or moves a request that is already 384 long:
// the image is cut where the request server would cut it.
TEST_P(GrabberPairCentringTest, CentresLikeAServedImage)
{
    const centring_case& c = GetParam();
    pair_.grab(request_at(c.position, c.length));
    ASSERT_EQ(first_.starts.size(), 1u);
    EXPECT_EQ(first_.starts[0], c.start);
}

const centring_case centring_cases[] = {
    {"Short", 1000, 64, 840},       {"Exact", 1000, 384, 1000}, {"OneLonger", 1000, 385, 1000},
    {"TwoLonger", 1000, 386, 1001}, {"Empty", 1000, 0, 808},
};

INSTANTIATE_TEST_SUITE_P(Lengths, GrabberPairCentringTest, testing::ValuesIn(centring_cases),
                         [](const testing::TestParamInfo<centring_case>& info) {
                             return std::string(info.param.name);
                         });

// Catches an image handle not sized to a frame, or a failed extract reported as grabbed.
TEST_F(GrabberPairTest, ExtractsIntoAFrameSizedImageAndReportsItsAnswer)
{
    first_.answer = false;
    EXPECT_FALSE(pair_.grab(request_at(1000, 384)));
    EXPECT_EQ(first_.image_widths, std::vector<std::uint32_t>{512});
    EXPECT_EQ(first_.image_heights, std::vector<std::uint32_t>{128});
}

// Catches a grab through a camera that has no grabber.
TEST(GrabberPairEmptyTest, SideWithoutGrabberGivesFalse)
{
    image_buffer_registry registry;
    grabber_pair pair;
    EXPECT_FALSE(pair.grab(request_at(1000, 384)));
    EXPECT_FALSE(pair.grab(request_at(1000, 384, 0)));
}

} // namespace
