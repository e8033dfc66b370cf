// The request path against the real track ring: frames tagged with their line number go into a
// test_grabber behind its proxy, the server cuts and writes images, and the raw files must hold
// exactly the ring lines of the requested stretch.
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/board/simulated_board.h"
#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/test_grabber.h"
#include "station/acquisition/grabbers/tests/vehicle_log.h"
#include "station/acquisition/positions/wrap32.h"
#include "station/acquisition/requests/image_request_server.h"
#include "station/acquisition/requests/tests/server_test_support.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/mem_2D_buf.h"

namespace {

// The vehicle starts at 0 and moves 128 encoder positions per frame, and the camera takes a
// line per encoder position. The tracker's hysteresis leaves the first 126 lines untracked, so
// the ring line at a track position is 127 lines after the one the camera took on reaching it.
constexpr std::uint32_t forward_lag = 127;

class RequestPathTest : public server_test
{
  protected:
    void SetUp() override
    {
        server_test::SetUp();
        board().power_on();
        settings_before_ = encoder_settings::global();
        encoder_settings::global().set_standard(true);
        encoder_settings::global().set_ppi(ppi());
        encoder_settings::global().set_res_reduction_factor(1);
        trigger_.emplace();
        camera_trigger_2().configure(128, 10);
        frame_.resize({512, 128});
        ring_ = std::make_unique<test_grabber>();
        ring_->set_ppi(ppi());
        ring_->reset();
        proxy_.set_target(ring_.get());
        server_ = std::make_unique<image_request_server>();
        server_->attach_grabber(&proxy_, 1);
        server_->attach_grabber(&idle_, 0);
    }
    void TearDown() override
    {
        stop_serving();
        server_.reset();
        proxy_.set_target(nullptr);
        ring_.reset();
        trigger_.reset();
        encoder_settings::global() = settings_before_;
        board().power_on();
        server_test::TearDown();
    }

    static simulated_board& board() { return simulated_board::instance(); }
    virtual std::uint32_t ppi() const { return 96; }
    std::uint32_t lines_per_unit() const { return ppi() / 16; }

    // Frames through the proxy, the encoder moved before each; line i of the acquisition
    // carries i in its first four bytes, the rest of the line is 7.
    void feed(std::uint32_t frames, std::int32_t move = 128)
    {
        vehicle_.add_frames(fed_, frames, move);
        for (std::uint32_t i = 0; i < frames; ++i) {
            board().move_encoder(move);
            for (std::uint32_t row = 0; row < 128; ++row) {
                std::uint8_t* line = frame_.data() + row * 512;
                std::memset(line, 7, 512);
                const std::uint32_t tag = fed_ * 128 + row;
                std::memcpy(line, &tag, sizeof tag);
            }
            proxy_.add_frame(frame_);
            ++fed_;
        }
    }

    void travel_with_polls(std::int64_t to)
    {
        vehicle_.travel_with_polls(to, [this] { proxy_.poll_position(); });
    }

    // The ring line at the track position (in host units) the vehicle passed going forward.
    std::uint32_t ring_line_of(std::int32_t position) const
    {
        const std::int64_t taken =
            vehicle_.line_taken_at(std::int64_t{lines_per_unit()} * position);
        EXPECT_GE(taken, 0) << "no frame passed position " << position;
        return static_cast<std::uint32_t>(taken + forward_lag);
    }

    void request(std::uint32_t id, std::int32_t position, std::uint32_t length = 64)
    {
        image_request r;
        r.id = id;
        r.position = position;
        r.length = length;
        server_->request_image(r);
    }

    void start_serving()
    {
        serving_ = std::thread([this] {
            while (!done_)
                server_->serve_requests();
        });
    }
    void stop_serving()
    {
        if (!serving_.joinable())
            return;
        server_->stop();
        done_ = true;
        serving_.join();
    }

    // The file of id holds an image's whole ring lines (384 units) from the one of start.
    testing::AssertionResult file_holds(std::uint32_t id, std::int32_t start)
    {
        const std::uint32_t rows = 384 * lines_per_unit();
        std::ifstream in(raw_path(id), std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>()};
        if (bytes.size() != 48 + 512 * rows)
            return testing::AssertionFailure() << "file of " << bytes.size() << " bytes";
        std::int32_t header_start = 0;
        std::memcpy(&header_start, bytes.data() + 4, 4);
        if (header_start != start)
            return testing::AssertionFailure() << "header start " << header_start;
        for (std::uint32_t row = 0; row < rows; ++row) {
            const unsigned char* line = bytes.data() + 48 + row * 512;
            std::uint32_t tag = 0;
            std::memcpy(&tag, line, 4);
            if (tag != ring_line_of(start) + row || line[4] != 7 || line[511] != 7)
                return testing::AssertionFailure() << "row " << row << " holds line " << tag
                                                   << ", expected " << ring_line_of(start) + row;
        }
        return testing::AssertionSuccess();
    }

    std::unique_ptr<test_grabber> ring_;
    proxy_grabber proxy_;
    proxy_grabber idle_;
    std::unique_ptr<image_request_server> server_;
    std::uint32_t fed_ = 0;

  private:
    vehicle_log vehicle_;
    encoder_settings settings_before_;
    std::optional<locked_global<camera_trigger>> trigger_;
    mem_2D_buf frame_;
    std::thread serving_;
    std::atomic<bool> done_{false};
};

} // namespace

// Catches cuts of the wrong ring lines, reports out of order, and a covered request written
// as a file of its own.
TEST_F(RequestPathTest, ServedFilesHoldTheRequestedRingLines)
{
    feed(400);
    request(1, 2000);
    request(2, 2100);
    request(3, 6000);
    server_->poll_mergers();
    server_->poll_mergers();
    EXPECT_EQ(target_.reports(), (std::vector<std::string>{"covered 2 1", "served 1 2032"}));
    EXPECT_TRUE(file_holds(1, 1840));
    EXPECT_FALSE(std::filesystem::exists(raw_path(2)));
    EXPECT_TRUE(stored_.object().contains(1));
}

// Catches the frames of a stop moving the stretch of a request made after it: the vehicle
// passed the stretch before it stopped, so the file holds the lines it would have held had
// the request come before the stop.
TEST_F(RequestPathTest, StretchPassedBeforeAStopIsServedFromItsOwnLines)
{
    feed(400);
    feed(20, 0);
    request(1, 2000);
    request(2, 6000);
    server_->poll_mergers();
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 1 2032"});
    EXPECT_TRUE(file_holds(1, 1840));
}

// Catches a request whose stretch is not stored yet being failed or lost instead of waiting
// for its frames and then served by the request-serve thread.
TEST_F(RequestPathTest, DeferredRequestIsServedOnceItsFramesArrive)
{
    feed(400);
    start_serving();
    // The vehicle is at about 8533; the image from 8240 reaches 8624, not yet stored.
    request(10, 8400);
    request(11, 12000);
    server_->poll_mergers();
    EXPECT_TRUE(target_.reports().empty());
    feed(120);
    ASSERT_TRUE(target_.wait_for(1));
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 10 8432"});
    EXPECT_TRUE(file_holds(10, 8240));
}

// Catches a request-serve thread that spins while the deferred head waits for its stretch:
// with nothing arriving it sleeps after one look; each stored frame wakes it for one look at
// most; the frame that completes the stretch gets the request served with no further frame.
TEST_F(RequestPathTest, DeferredHeadSleepsUntilTheFrameThatCompletesItsStretch)
{
    feed(400);
    // The vehicle is at about 8533; the image from 8240 reaches 8624, not yet stored.
    request(10, 8400);
    request(11, 12000);
    server_->poll_mergers();
    ASSERT_EQ(server_->deferred_count(), 1u);
    counted_serve_thread serve(*server_);
    ASSERT_TRUE(serve.wait_passes(1));
    // A spell in which nothing changes: a spinning thread makes thousands of passes here.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(serve.passes(), 2);

    int frames = 0;
    while (!proxy_.range_ready(8240, 2304) && frames < 100) {
        EXPECT_TRUE(target_.reports().empty()) << "served before frame " << frames;
        feed(1);
        ++frames;
    }
    ASSERT_TRUE(proxy_.range_ready(8240, 2304));
    ASSERT_TRUE(target_.wait_for(1));
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 10 8432"});
    // Each frame is one change, worth the pass that stops sleeping and the pass that looks.
    EXPECT_LE(serve.passes(), 4 + 2 * frames);
    EXPECT_TRUE(file_holds(10, 8240));
    EXPECT_TRUE(serve.end([this] { server_->stop(); }));
}

// Catches a request for a stretch passed before the last reversal being deferred (it would
// block every younger request) instead of failed.
TEST_F(RequestPathTest, StretchBeforeLastReversalFails)
{
    feed(400);
    feed(100, -128);
    feed(20);
    start_serving();
    request(20, 3000);
    request(21, 20000);
    server_->poll_mergers();
    ASSERT_TRUE(target_.wait_for(1));
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"failed 20"});
    EXPECT_FALSE(std::filesystem::exists(raw_path(20)));
    EXPECT_EQ(server_->deferred_count(), 0u);
}

// Catches a deferred head whose far end lies before a reversal being kept: the serve pass's
// probe must ask about the request's own stretch, which in backward travel is cut from its far
// end first, so the head is failed in one pass and stops blocking the younger requests.
TEST_F(RequestPathTest, DeferredHeadPassedBeforeATurnFailsAndFreesTheQueue)
{
    feed(400);
    // The vehicle is at about 8533; the image from 8240 reaches 8624, not yet passed.
    request(10, 8400);
    request(11, 12000);
    server_->poll_mergers();
    ASSERT_EQ(server_->deferred_count(), 1u);
    // The vehicle turns back before reaching 8624.
    feed(3, -128);
    ASSERT_FALSE(ring_->tracker()->is_forward());
    // Request 11 lies ahead of the turn and fails at once; request 12, from 7776 to 8160 once
    // centred, lies ahead of the vehicle going back and waits behind the head.
    request(12, 8000);
    request(13, 3000);
    server_->poll_mergers();
    server_->poll_mergers();
    ASSERT_EQ(target_.reports(), std::vector<std::string>{"failed 11"});
    ASSERT_EQ(server_->deferred_count(), 2u);

    server_->serve_requests();
    EXPECT_EQ(target_.reports(), (std::vector<std::string>{"failed 11", "failed 10"}));
    ASSERT_EQ(server_->deferred_count(), 1u);

    // Request 12 is served in the first pass after its stretch is complete.
    bool ready = false;
    for (int frame = 0; frame < 100 && !ready; ++frame) {
        feed(1, -128);
        ready = proxy_.range_ready(7776, 2304);
        server_->serve_requests();
        ASSERT_EQ(target_.reports().size(), ready ? 3u : 2u) << "after " << frame << " frames";
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(target_.reports().back(), "served 12 7968");
    EXPECT_EQ(server_->deferred_count(), 0u);
}

namespace {

struct range_end_case
{
    std::string name;
    std::int32_t position;
};

void PrintTo(const range_end_case& c, std::ostream* os)
{
    *os << c.name;
}

const range_end_case range_end_cases[] = {
    {"Lowest", INT32_MIN},
    {"Lowest100", INT32_MIN + 100},
    {"Highest", INT32_MAX},
    {"Highest200", INT32_MAX - 200},
};

class RequestPathRangeEndTest : public RequestPathTest,
                                public testing::WithParamInterface<range_end_case>
{
};

} // namespace

// Catches a merge window at either end of the 32-bit range that wraps into one covering nearly
// every position, so that requests for stored track far from it are reported covered by a
// request that has no image; and centring, offset and reported centre overflowing signed
// 32-bit arithmetic there (caught under UBSan). The stretch at the end of the range lies far
// ahead of the vehicle: that request waits, and the later ones get images of their own.
TEST_P(RequestPathRangeEndTest, LaterRequestsAreServedWithTheirOwnImages)
{
    feed(400);
    request(1, GetParam().position);
    request(2, 2000);
    request(3, 4000);
    request(4, 6000);
    for (int poll = 0; poll < 3; ++poll)
        server_->poll_mergers();
    EXPECT_EQ(target_.reports(), (std::vector<std::string>{"served 2 2032", "served 3 4032"}));
    EXPECT_EQ(server_->deferred_count(), 1u);
    EXPECT_FALSE(std::filesystem::exists(raw_path(1)));
    EXPECT_TRUE(file_holds(2, 1840));
    EXPECT_TRUE(file_holds(3, 3840));
}

INSTANTIATE_TEST_SUITE_P(Ends, RequestPathRangeEndTest, testing::ValuesIn(range_end_cases),
                         [](const auto& info) { return info.param.name; });

namespace {

enum class far_outcome
{
    served,
    waits,
    fails,
};

// Where a request lies, from the vehicle's line V: stored track is V - 1000, just ahead (not
// stored yet) V + 200.
enum class far_place
{
    stored,
    stored_plus_2_to_31,
    ahead_plus_2_to_31,
    behind_2_to_30,
};

struct far_request_case
{
    std::string name;
    std::uint32_t ppi;
    bool past_2_to_31;
    far_place place;
    far_outcome outcome;
};

void PrintTo(const far_request_case& c, std::ostream* os)
{
    *os << c.name;
}

// At PPI 96 and 32 a host line 2^31 lines away has the same 32-bit encoder position, so a
// request there folds onto stored track or onto the track just ahead. Taken nearest the
// vehicle in host lines, stored track + 2^31 lies far ahead and waits; just ahead + 2^31 lies
// far behind and fails, as does a request 2^30 behind.
std::vector<far_request_case> far_request_cases()
{
    struct place_row
    {
        const char* name;
        far_place place;
        far_outcome outcome;
    };
    const place_row places[] = {
        {"StoredTrack", far_place::stored, far_outcome::served},
        {"StoredTrackPlus2To31", far_place::stored_plus_2_to_31, far_outcome::waits},
        {"JustAheadPlus2To31", far_place::ahead_plus_2_to_31, far_outcome::fails},
        {"Behind2To30", far_place::behind_2_to_30, far_outcome::fails},
    };
    std::vector<far_request_case> cases;
    for (const std::uint32_t ppi : {96u, 32u}) {
        for (const bool past : {false, true}) {
            for (const place_row& p : places) {
                cases.push_back(
                    {"Ppi" + std::to_string(ppi) + (past ? "Past2To31" : "NearStart") + p.name, ppi,
                     past, p.place, p.outcome});
            }
        }
    }
    return cases;
}

class RequestPathFarTest : public RequestPathTest,
                           public testing::WithParamInterface<far_request_case>
{
  protected:
    std::uint32_t ppi() const override { return GetParam().ppi; }

    std::int32_t position_of(far_place place, std::int32_t vehicle) const
    {
        constexpr std::int64_t two_to_30 = std::int64_t{1} << 30;
        constexpr std::int64_t two_to_31 = std::int64_t{1} << 31;
        switch (place) {
        case far_place::stored:
            return vehicle - 1000;
        case far_place::stored_plus_2_to_31:
            return wrapped_add(vehicle - 1000, two_to_31);
        case far_place::ahead_plus_2_to_31:
            return wrapped_add(vehicle + 200, two_to_31);
        case far_place::behind_2_to_30:
            return wrapped_add(vehicle, -two_to_30);
        }
        return vehicle;
    }
};

} // namespace

// Catches a request far from the vehicle served from the stretch near it (a wrong image
// reported as served), or left waiting although it lies far behind the ring.
TEST_P(RequestPathFarTest, FarRequestIsNeverServedFromNearTrack)
{
    const far_request_case& c = GetParam();
    feed(400);
    if (c.past_2_to_31) {
        travel_with_polls((std::int64_t{1} << 31) + (std::int64_t{1} << 20));
        feed(400);
    }
    const auto vehicle = static_cast<std::int32_t>(ring_->tracker()->current_line());
    const std::int32_t position = position_of(c.place, vehicle);
    request(1, position);
    request(2, wrapped_add(position, 40000));
    for (int poll = 0; poll < 3; ++poll)
        server_->poll_mergers();
    switch (c.outcome) {
    case far_outcome::served:
        EXPECT_EQ(target_.reports(),
                  std::vector<std::string>{"served 1 " + std::to_string(position + 32)});
        EXPECT_TRUE(file_holds(1, position - 160));
        break;
    case far_outcome::waits:
        EXPECT_TRUE(target_.reports().empty());
        EXPECT_EQ(server_->deferred_count(), 1u);
        EXPECT_FALSE(std::filesystem::exists(raw_path(1)));
        break;
    case far_outcome::fails:
        EXPECT_EQ(target_.reports(), std::vector<std::string>{"failed 1"});
        EXPECT_EQ(server_->deferred_count(), 0u);
        EXPECT_FALSE(std::filesystem::exists(raw_path(1)));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Far, RequestPathFarTest, testing::ValuesIn(far_request_cases()),
                         [](const auto& info) { return info.param.name; });
