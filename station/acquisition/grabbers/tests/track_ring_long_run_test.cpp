#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/grabbers/tests/track_ring_fixture.h"

namespace {

// What the vehicle does next: travel to an unwrapped encoder position, with a frame per 128
// positions or (a camera that delivers nothing) followed only by the position polls; or stop
// and cut the stretches around a mark.
struct run_step
{
    enum kind_code
    {
        frames,
        polls,
        cuts,
    } kind;
    std::int64_t position;
};

run_step frames_to(std::int64_t position)
{
    return {run_step::frames, position};
}
run_step polls_to(std::int64_t position)
{
    return {run_step::polls, position};
}
run_step cuts_around(std::int64_t mark)
{
    return {run_step::cuts, mark};
}

constexpr std::int64_t two_to_20 = std::int64_t{1} << 20;
constexpr std::int64_t two_to_21 = std::int64_t{1} << 21;
constexpr std::int64_t two_to_30 = std::int64_t{1} << 30;
constexpr std::int64_t two_to_31 = std::int64_t{1} << 31;
constexpr std::int64_t two_to_32 = std::int64_t{1} << 32;

struct long_run_case
{
    std::string name;
    // Some 17 to 34 million frames: too slow under the sanitizers, where the stalled rows take
    // the same marks.
    bool whole_run;
    std::vector<run_step> steps;
};

void PrintTo(const long_run_case& c, std::ostream* os)
{
    *os << c.name;
}

// Out to 2^30 - 2^20, back to 0 and out again: the travelled distance passes 2^31 at 2^21 on
// the way out again, while the encoder position never wraps. A stall comes after the first
// frames of the acquisition, as the ring's lines count from there.
const long_run_case long_run_cases[] = {
    {"SteadyForwardPast2To31And2To32",
     true,
     {frames_to(two_to_31 + 12800), cuts_around(two_to_31), frames_to(two_to_32 + 12800),
      cuts_around(two_to_32)}},
    {"OutBackAndOutAgain",
     true,
     {frames_to(two_to_30 - two_to_20), frames_to(0), frames_to(two_to_21 + 12800),
      cuts_around(two_to_21)}},
    {"StalledForwardPast2To31",
     false,
     {frames_to(128000), polls_to(two_to_31 - two_to_20), frames_to(two_to_31 + 12800),
      cuts_around(two_to_31)}},
    {"StalledForwardPast2To32",
     false,
     {frames_to(128000), polls_to(two_to_32 - two_to_20), frames_to(two_to_32 + 12800),
      cuts_around(two_to_32)}},
    {"StalledOutBackAndOutAgain",
     false,
     {frames_to(128000), polls_to(two_to_30 - two_to_20), polls_to(0),
      polls_to(two_to_21 - two_to_20), frames_to(two_to_21 + 12800), cuts_around(two_to_21)}},
};

// A long run at PPI 16, where a host position is an encoder position, with one-line frames: a
// cut's rows hold the reset value but for the first line of each frame, which carries its line
// number (to 32 bits).
class TrackRingLongRunTest : public track_ring_fixture,
                             public testing::WithParamInterface<long_run_case>
{
  protected:
    void SetUp() override
    {
        track_ring_fixture::SetUp();
        board().set_call_log(false);
        make_ring(16);
        use_one_line_frames();
    }

    void travel_with_frames(std::int64_t to)
    {
        const std::int64_t left = to - vehicle_.position();
        const std::int32_t move = left > 0 ? 128 : -128;
        ASSERT_EQ(left % 128, 0);
        feed(static_cast<std::uint32_t>(left / move), move);
    }

    void travel_with_polls(std::int64_t to)
    {
        vehicle_.travel_with_polls(to, [this] { ring_->poll_position(); });
    }

    // The stretches from well before the mark, over it and after it are cut with the line
    // before each start, the line the camera took there, as far behind as in steady travel
    // from the start of an acquisition.
    void cut_around(std::int64_t mark)
    {
        for (const std::int64_t start : {mark - 30000, mark - 1000, mark + 10000}) {
            SCOPED_TRACE("cut at mark " + std::to_string(mark) + " + " +
                         std::to_string(start - mark));
            const auto position = static_cast<std::uint32_t>(start);
            EXPECT_TRUE(ring_->range_ready(position, 2304));
            EXPECT_TRUE(ring_->still_available(position));
            mem_buf_proxy image;
            sentinel(image);
            std::uint32_t status = 9;
            ASSERT_TRUE(ring_->extract(position, &image, &status));
            EXPECT_EQ(status, 0u);
            std::uint32_t first_line = 0;
            ASSERT_TRUE(frame_lines_hold(image, &first_line));
            const auto taken = static_cast<std::uint32_t>(vehicle_.line_taken_at(start));
            EXPECT_EQ(static_cast<std::int32_t>(first_line - taken), forward_lag);
        }
    }

    // Rows 0.. hold consecutive ring lines from *first_line: the first line of each frame with
    // its number, the others as the reset left them.
    static testing::AssertionResult frame_lines_hold(const mem_buf_proxy& image,
                                                     std::uint32_t* first_line)
    {
        bool found = false;
        for (std::uint32_t row = 0; row < image.height(); ++row) {
            const std::uint8_t* line = image.data() + row * image.pitch();
            if (line[4] != line_fill) {
                if (!rows_are(image, row, row, test_grabber::reset_value)) {
                    return testing::AssertionFailure() << "row " << row << " is no ring line";
                }
                continue;
            }
            if (!found) {
                *first_line = tag_at(image, row) - row;
                found = true;
            } else if (tag_at(image, row) != *first_line + row) {
                return testing::AssertionFailure()
                       << "row " << row << " holds line " << tag_at(image, row) << ", expected "
                       << *first_line + row;
            }
        }
        if (!found) {
            return testing::AssertionFailure() << "no frame's first line in the image";
        }
        return testing::AssertionSuccess();
    }

    // From the start of an acquisition the hysteresis keeps 126 lines untracked, and the
    // camera took the start position on the line before: a cut starts 127 lines after it.
    static constexpr std::int32_t forward_lag = 127;
};

// Catches a run that goes wrong once the encoder position, the travelled distance or the line
// count passes 2^31 or 2^32: the wrap of the encoder taken for a reversal (every cut then
// fails with status 1), distances that stop at 2^31 - 1 (every later stretch cut from the
// lines at the mark), and line counts that wrap on the ring.
TEST_P(TrackRingLongRunTest, CutsAroundTheMarksKeepTheForwardLag)
{
    const long_run_case& c = GetParam();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    if (c.whole_run) {
        GTEST_SKIP() << "millions of frames; the stalled rows take the same marks";
    }
#endif
    for (const run_step& s : c.steps) {
        switch (s.kind) {
        case run_step::frames:
            travel_with_frames(s.position);
            break;
        case run_step::polls:
            travel_with_polls(s.position);
            break;
        case run_step::cuts:
            cut_around(s.position);
            break;
        }
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, TrackRingLongRunTest, testing::ValuesIn(long_run_cases),
                         [](const auto& info) { return info.param.name; });

} // namespace
