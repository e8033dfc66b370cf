#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/requests/image_request_server.h"
#include "station/acquisition/requests/tests/scripted_grabber.h"
#include "station/acquisition/requests/tests/server_test_support.h"
#include "station/core/geometry/adjust_image.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/registry/registry.h"
#include "station/core/texts/message_sink.h"
#include "station/core/texts/recording_string_source.h"

// Packed fields are compared through a unary plus: the assertions bind references, which a
// packed field cannot take.
namespace {

constexpr std::uint32_t image_lines_96 = 2304;
constexpr std::uintmax_t file_bytes_96 = 48 + 512 * image_lines_96;

std::vector<unsigned char> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

image_request merged(std::uint32_t id, std::int32_t position, std::uint32_t length,
                     std::uint8_t side = 1)
{
    image_request r;
    r.id = id;
    r.position = position;
    r.length = length;
    r.side = side;
    r.offset_applied = 1;
    return r;
}

class ImageRequestServerTest : public server_test
{
  protected:
    void SetUp() override
    {
        server_test::SetUp();
        first_.move_to_line(5000);
        second_.move_to_line(5000);
        server_ = std::make_unique<image_request_server>();
        server_->attach_grabber(&first_, 1);
        server_->attach_grabber(&second_, 0);
    }
    void TearDown() override
    {
        server_.reset();
        server_test::TearDown();
    }

    // A host request, then the vehicle moves far enough on that the merger hands it out.
    void request_and_flush(std::uint32_t id, std::int32_t position, std::uint32_t length,
                           std::uint8_t side = 1)
    {
        image_request r;
        r.id = id;
        r.position = position;
        r.length = length;
        r.side = side;
        server_->request_image(r);
        line_ += 2001;
        (side ? first_ : second_).move_to_line(line_);
        server_->poll_mergers();
    }

    // Puts n requests into the deferred queue through the merger-poll path.
    void defer_requests(std::uint32_t first_id, std::uint32_t n)
    {
        first_.set_extract(false, 2);
        first_.set_available(true);
        for (std::uint32_t i = 0; i < n; ++i)
            request_and_flush(first_id + i, 1000 + 1000 * static_cast<std::int32_t>(i), 64);
        ASSERT_EQ(server_->deferred_count(), n);
    }

    scripted_grabber first_;
    scripted_grabber second_;
    std::uint32_t line_ = 5000;
    std::unique_ptr<image_request_server> server_;
};

} // namespace

// Catches a wrong header layout, start or size, pixels not written as cut, and a wrong report
// position: the golden file of request 5 at 1000, length 64.
TEST_F(ImageRequestServerTest, WritesGoldenFileAndReportsCentre)
{
    request_and_flush(5, 1000, 64);
    EXPECT_EQ(first_.cuts(), std::vector<std::uint32_t>{840});
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 5 1032"});
    const std::vector<unsigned char> bytes = file_bytes(raw_path(5));
    ASSERT_EQ(bytes.size(), file_bytes_96);
    std::vector<unsigned char> header = {0x05, 0x00, 0x00, 0x00, 0x48, 0x03, 0x00, 0x00, 0x01,
                                         0x00, 0x02, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00};
    header.resize(48, 0);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    for (std::uint32_t row : {0u, 1u, 1151u, image_lines_96 - 1})
        for (std::uint32_t column : {0u, 255u, 511u})
            ASSERT_EQ(bytes[48 + row * 512 + column], scripted_grabber::pattern(840, row, column))
                << row << "," << column;
    EXPECT_TRUE(stored_.object().contains(5));
}

// Catches requests of the second camera cut from the first camera's grabber.
TEST_F(ImageRequestServerTest, SecondCameraIsCutFromSecondGrabber)
{
    request_and_flush(6, 2000, 384, 0);
    EXPECT_TRUE(first_.cuts().empty());
    EXPECT_EQ(second_.cuts(), std::vector<std::uint32_t>{2000});
    EXPECT_EQ(file_bytes(raw_path(6))[8], 0);
}

namespace {

struct outcome_case
{
    std::string name;
    bool extract_ok;
    std::uint32_t status;
    bool available;
    image_request_server::outcome expected;
    std::vector<std::string> reports;
};

const std::vector<outcome_case> outcome_cases = {
    {"CutServed", true, 0, true, image_request_server::outcome::served, {"served 9 1192"}},
    {"PassedBeforeReversalFailed",
     false,
     1,
     true,
     image_request_server::outcome::failed,
     {"failed 9"}},
    {"NotReachedDeferredSilently", false, 2, true, image_request_server::outcome::defer, {}},
    {"IncompleteDeferredSilently", false, 0, true, image_request_server::outcome::defer, {}},
    {"GoneFailed", false, 0, false, image_request_server::outcome::failed, {"failed 9"}},
    {"NotReachedButGoneFailed",
     false,
     2,
     false,
     image_request_server::outcome::failed,
     {"failed 9"}},
};

void PrintTo(const outcome_case& c, std::ostream* os)
{
    *os << c.name;
}

class ImageRequestServerOutcomeTest : public ImageRequestServerTest,
                                      public testing::WithParamInterface<outcome_case>
{
};

} // namespace

// Catches a wrong outcome or report for each answer of the grabber, a deferral that reports,
// and a file left behind by a request that was not served.
TEST_P(ImageRequestServerOutcomeTest, OutcomeFollowsGrabber)
{
    const outcome_case& c = GetParam();
    first_.set_extract(c.extract_ok, c.status);
    first_.set_available(c.available);
    image_request r = merged(9, 1000, 384);
    EXPECT_EQ(server_->handle_request(r), c.expected);
    EXPECT_EQ(target_.reports(), c.reports);
    EXPECT_EQ(std::filesystem::exists(raw_path(9)),
              c.expected == image_request_server::outcome::served);
    EXPECT_EQ(server_->deferred_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Grabber, ImageRequestServerOutcomeTest, testing::ValuesIn(outcome_cases),
                         [](const auto& info) { return info.param.name; });

namespace {

struct centring_case
{
    std::string name;
    std::uint32_t length;
    std::uint32_t start;
};

const std::vector<centring_case> centring_cases = {
    {"Length64", 64, 840},      {"Length384", 384, 1000}, {"Length385", 385, 1000},
    {"Length386", 386, 1001},   {"Length0", 0, 808},      {"Length1", 1, 809},
    {"Length1000", 1000, 1308},
};

void PrintTo(const centring_case& c, std::ostream* os)
{
    *os << c.name;
}

class ImageRequestServerCentringTest : public ImageRequestServerTest,
                                       public testing::WithParamInterface<centring_case>
{
};

} // namespace

// Catches centring that rounds instead of truncating toward zero, or leaves the length.
TEST_P(ImageRequestServerCentringTest, StartIsCentredAndLengthIs384)
{
    image_request r = merged(11, 1000, GetParam().length);
    server_->handle_request(r);
    EXPECT_EQ(+r.position, static_cast<std::int32_t>(GetParam().start));
    EXPECT_EQ(+r.length, 384u);
    EXPECT_EQ(first_.cuts(), std::vector<std::uint32_t>{GetParam().start});
    const std::vector<unsigned char> bytes = file_bytes(raw_path(11));
    ASSERT_GE(bytes.size(), 48u);
    std::int32_t start = 0;
    std::memcpy(&start, bytes.data() + 4, 4);
    EXPECT_EQ(start, static_cast<std::int32_t>(GetParam().start));
}

INSTANTIATE_TEST_SUITE_P(Lengths, ImageRequestServerCentringTest, testing::ValuesIn(centring_cases),
                         [](const auto& info) { return info.param.name; });

namespace {

constexpr std::int64_t two_to_31 = std::int64_t{1} << 31;

struct range_end_case
{
    std::string name;
    std::int32_t position;
    std::uint32_t length;
    std::int32_t offset;
    std::uint32_t cut;   // the start the grabber is asked for
    std::int32_t centre; // the reported position
};

const std::vector<range_end_case> range_end_cases = {
    {"OffsetPastTheHighestEnd", INT32_MAX, 64, 48, static_cast<std::uint32_t>(two_to_31 - 113),
     static_cast<std::int32_t>(-two_to_31 + 79)},
    {"CentringPastTheLowestEnd", INT32_MIN, 64, 0, static_cast<std::uint32_t>(two_to_31 - 160),
     static_cast<std::int32_t>(-two_to_31 + 32)},
    {"CentringOfALongRequestPastTheHighestEnd", INT32_MAX - 10, 65535, 0,
     static_cast<std::uint32_t>(two_to_31 + 32564), static_cast<std::int32_t>(-two_to_31 + 32756)},
    {"CentrePastTheHighestEnd", INT32_MAX - 100, 384, 0,
     static_cast<std::uint32_t>(two_to_31 - 101), static_cast<std::int32_t>(-two_to_31 + 91)},
};

void PrintTo(const range_end_case& c, std::ostream* os)
{
    *os << c.name;
}

class ImageRequestServerRangeEndTest : public ImageRequestServerTest,
                                       public testing::WithParamInterface<range_end_case>
{
};

} // namespace

// Catches the offset, the centring and the reported centre of a request near either end of
// the 32-bit range overflowing signed arithmetic (caught under UBSan), or the request handed
// on with the smaller end and the length of its wrapped segment: the sums wrap around.
TEST_P(ImageRequestServerRangeEndTest, PositionsWrapAround)
{
    const range_end_case& c = GetParam();
    adjust_image().adjust_offset(c.offset);
    request_and_flush(3, c.position, c.length);
    EXPECT_EQ(first_.cuts(), std::vector<std::uint32_t>{c.cut});
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 3 " + std::to_string(c.centre)});
    const std::vector<unsigned char> bytes = file_bytes(raw_path(3));
    ASSERT_GE(bytes.size(), 48u);
    std::int32_t start = 0;
    std::memcpy(&start, bytes.data() + 4, 4);
    EXPECT_EQ(start, static_cast<std::int32_t>(c.cut));
}

INSTANTIATE_TEST_SUITE_P(Ends, ImageRequestServerRangeEndTest, testing::ValuesIn(range_end_cases),
                         [](const auto& info) { return info.param.name; });

// Catches the offset added twice (by the server and again for an already shifted record) or
// not at all, and the caller not seeing the shifted request.
TEST_F(ImageRequestServerTest, OffsetIsAppliedOnce)
{
    adjust_image().adjust_offset(48);
    image_request r;
    r.id = 1;
    r.position = 1000;
    r.length = 384;
    server_->request_image(r);
    EXPECT_EQ(+r.position, 1048);
    EXPECT_EQ(+r.offset_applied, 1);
    image_request again = r;
    again.id = 2;
    again.position = 5000;
    server_->request_image(again);
    EXPECT_EQ(+again.position, 5000);
    line_ += 2001;
    first_.move_to_line(line_);
    server_->poll_mergers();
    server_->poll_mergers();
    EXPECT_EQ(first_.cuts(), (std::vector<std::uint32_t>{1048, 5000}));
}

// Catches an existing image being overwritten by a second request with the same id.
TEST_F(ImageRequestServerTest, DuplicateIdFailsAndKeepsFirstFile)
{
    image_request first = merged(5, 1000, 384);
    ASSERT_EQ(server_->handle_request(first), image_request_server::outcome::served);
    const auto before = file_bytes(raw_path(5));
    image_request second = merged(5, 3000, 384);
    EXPECT_EQ(server_->handle_request(second), image_request_server::outcome::failed);
    EXPECT_EQ(target_.reports(), (std::vector<std::string>{"served 5 1192", "failed 5"}));
    EXPECT_EQ(file_bytes(raw_path(5)), before);
}

// Catches a write error after the file was created being reported as served, and the short
// file being left for the display and the converter.
TEST_F(ImageRequestServerTest, WriteErrorFailsAndRemovesFile)
{
    struct rlimit old_limit
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    image_request r = merged(12, 1000, 384);
    const auto result = server_->handle_request(r);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(result, image_request_server::outcome::failed);
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"failed 12"});
    EXPECT_FALSE(std::filesystem::exists(raw_path(12)));
}

// Catches an image that cannot be sized (a geometry taller than any stored image) being cut
// or reported as served.
TEST_F(ImageRequestServerTest, UnsizableImageFails)
{
    encoder_settings& settings = encoder_settings::global();
    const std::uint32_t ppi = settings.ppi();
    settings.set_ppi(16 * 200);
    image_request r = merged(13, 1000, 384);
    const auto result = server_->handle_request(r);
    settings.set_ppi(ppi);
    EXPECT_EQ(result, image_request_server::outcome::failed);
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"failed 13"});
    EXPECT_TRUE(first_.cuts().empty());
    EXPECT_FALSE(std::filesystem::exists(raw_path(13)));
}

// Catches a covered request reported before the covering one is decided being lost, or
// reported with the wrong cover; the covered report may come first.
TEST_F(ImageRequestServerTest, CoveredReportPrecedesCoveringOutcome)
{
    image_request a;
    a.id = 7;
    a.position = 1000;
    a.length = 64;
    image_request b = a;
    b.id = 8;
    b.position = 1100;
    server_->request_image(a);
    server_->request_image(b);
    server_->poll_mergers();
    line_ += 2001;
    first_.move_to_line(line_);
    server_->poll_mergers();
    EXPECT_EQ(target_.reports(), (std::vector<std::string>{"covered 8 7", "served 7 1032"}));
    EXPECT_FALSE(std::filesystem::exists(raw_path(8)));
}

// Catches the unused grouping's covered report losing its covering id.
TEST_F(ImageRequestServerTest, RequestCoveredReportsItsCoveringId)
{
    image_request r;
    r.id = 30;
    r.covering_id = 29;
    server_->report_request_covered(r);
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"covered 30 29"});
}

// Catches polling before the first request doing work.
TEST_F(ImageRequestServerTest, InactiveServerPollsNothing)
{
    EXPECT_FALSE(server_->active());
    first_.move_to_line(9000);
    server_->poll_mergers();
    server_->serve_requests();
    EXPECT_TRUE(first_.cuts().empty());
    EXPECT_TRUE(target_.reports().empty());
}

// Catches set_ppi and poll_positions reaching only one camera.
TEST_F(ImageRequestServerTest, PpiAndPollsReachBothGrabbers)
{
    server_->set_ppi(120);
    server_->poll_positions();
    EXPECT_EQ(first_.ppis(), std::vector<std::uint32_t>{120});
    EXPECT_EQ(second_.ppis(), std::vector<std::uint32_t>{120});
    EXPECT_EQ(first_.polls(), 1);
    EXPECT_EQ(second_.polls(), 1);
}

namespace {

// What the grabber answers for the head of the deferred queue during one serve pass.
struct serve_case
{
    std::string name;
    std::uint32_t deferred;
    bool ready;
    bool available;
    bool extract_ok;
    std::uint32_t status;
    std::vector<std::string> reports;
    std::size_t left;
};

// Deferred requests are ids 100, 101, ... at 1000, 2000, ... (starts 840, 1840, ...).
const std::vector<serve_case> serve_cases = {
    {"ReadyHeadServesAll",
     3,
     true,
     true,
     true,
     0,
     {"served 100 1032", "served 101 2032", "served 102 3032"},
     0},
    {"NotReadyHeadWaits", 3, false, true, false, 2, {}, 3},
    {"NotReadyHeadGoneIsFailed", 3, false, false, false, 0, {"failed 100"}, 2},
    {"NotReadyHeadBeforeReversalIsFailed", 3, false, true, false, 1, {"failed 100"}, 2},
    {"ReadyHeadStillIncompleteGoesToBack", 2, true, true, false, 0, {}, 2},
    {"ReadyHeadFailingStopsPass", 3, true, false, false, 0, {"failed 100"}, 2},
    {"HundredWaitingAreKept", 100, false, true, false, 2, {}, 100},
    {"HundredAndOneAreDroppedSilently", 101, true, true, true, 0, {}, 0},
};

void PrintTo(const serve_case& c, std::ostream* os)
{
    *os << c.name;
}

class ImageRequestServerServeTest : public ImageRequestServerTest,
                                    public testing::WithParamInterface<serve_case>
{
};

} // namespace

// Catches a serve pass that reports deferrals, serves past a failure, leaves a head that can
// never be served blocking the queue, or keeps more than 100 waiting requests.
TEST_P(ImageRequestServerServeTest, OnePass)
{
    const serve_case& c = GetParam();
    defer_requests(100, c.deferred);
    first_.set_ready(c.ready);
    first_.set_available(c.available);
    first_.set_extract(c.extract_ok, c.status);
    server_->serve_requests();
    EXPECT_EQ(target_.reports(), c.reports);
    EXPECT_EQ(server_->deferred_count(), c.left);
}

INSTANTIATE_TEST_SUITE_P(Passes, ImageRequestServerServeTest, testing::ValuesIn(serve_cases),
                         [](const auto& info) { return info.param.name; });

// Catches a head that was put back at the end being retried before the younger requests.
TEST_F(ImageRequestServerTest, DeferredAgainHeadMovesBehindYoungerRequests)
{
    defer_requests(100, 2);
    first_.set_extract(false, 0);
    server_->serve_requests();
    first_.set_extract(true, 0);
    server_->serve_requests();
    EXPECT_EQ(target_.reports(), (std::vector<std::string>{"served 101 2032", "served 100 1032"}));
}

class ImageRequestServerLogTest : public ImageRequestServerTest
{
};

// Catches silent losses: dropped requests are not reported to the host, so each id must be in
// the session log.
TEST_F(ImageRequestServerLogTest, DroppedIdsAreLogged)
{
    start_session_log();
    defer_requests(100, 101);
    server_->serve_requests();
    defer_requests(300, 3);
    server_->stop();
    EXPECT_TRUE(target_.reports().empty());
    const std::string log = session_log_text();
    for (const char* id : {"100", "150", "200", "300", "302"})
        EXPECT_NE(log.find(std::string("Image request ") + id + " dropped"), std::string::npos)
            << id;
}

// Catches stop reporting the deferred requests, keeping them, or leaving the server unable
// to start again.
TEST_F(ImageRequestServerTest, StopDropsDeferredAndNextRequestRestarts)
{
    defer_requests(100, 3);
    server_->stop();
    EXPECT_FALSE(server_->active());
    EXPECT_EQ(server_->deferred_count(), 0u);
    EXPECT_TRUE(target_.reports().empty());
    first_.set_extract(true, 0);
    request_and_flush(200, 9000, 384);
    EXPECT_TRUE(server_->active());
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 200 9192"});
}

// Catches a request in flight during stop surviving into the next run: its deferral must be
// dropped, not queued, once the server is stopped.
TEST_F(ImageRequestServerTest, DeferralDuringStopIsDropped)
{
    first_.set_extract(false, 2);
    image_request r;
    r.id = 40;
    r.position = 1000;
    r.length = 384;
    server_->request_image(r);
    first_.move_to_line(line_ + 2001);
    first_.hold_extract();
    std::thread poller([this] { server_->poll_mergers(); });
    ASSERT_TRUE(first_.wait_extract_entered());
    server_->stop();
    first_.release_extract();
    poller.join();
    EXPECT_EQ(server_->deferred_count(), 0u);
    image_request next;
    next.id = 41;
    next.position = 50000;
    server_->request_image(next);
    EXPECT_EQ(server_->deferred_count(), 0u);
    EXPECT_TRUE(target_.reports().empty());
}

// Catches a lost wake-up or a use after free: stop and destruction while the request-serve
// thread waits on the queue, many times over (run under the thread sanitizer too).
TEST_F(ImageRequestServerTest, StopAndDestroyWhileServeThreadWaits)
{
    for (int round = 0; round < 200; ++round) {
        auto server = std::make_unique<image_request_server>();
        server->attach_grabber(&first_, 1);
        server->attach_grabber(&second_, 0);
        image_request r;
        r.id = 1;
        r.position = 1000;
        r.length = 64;
        server->request_image(r);
        std::atomic<bool> done{false};
        std::thread serve([&] {
            while (!done)
                server->serve_requests();
        });
        if (round % 2)
            std::this_thread::yield();
        server->stop();
        done = true;
        serve.join();
        server.reset();
    }
}

// Catches a waiting serve thread not woken by a deferral from the merger-poll thread.
TEST_F(ImageRequestServerTest, DeferralWakesServeThread)
{
    std::atomic<bool> done{false};
    first_.set_extract(false, 2);
    std::thread serve([&] {
        while (!done)
            server_->serve_requests();
    });
    request_and_flush(50, 1000, 384);
    first_.set_extract(true, 0);
    ASSERT_TRUE(target_.wait_for(1));
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 50 1192"});
    server_->stop();
    done = true;
    serve.join();
}

namespace {

// The camera of the waiting head and of the request deferred while the serve thread sleeps.
struct wake_case
{
    std::string name;
    std::uint8_t head_side;
    std::uint8_t new_side;
};

const std::vector<wake_case> wake_cases = {
    {"SameCamera", 1, 1},
    {"HeadOnSecondNewOnFirst", 0, 1},
    {"HeadOnFirstNewOnSecond", 1, 0},
};

void PrintTo(const wake_case& c, std::ostream* os)
{
    *os << c.name;
}

class ImageRequestServerWakeTest : public ImageRequestServerTest,
                                   public testing::WithParamInterface<wake_case>
{
};

} // namespace

// Catches a serve thread asleep over a head that waits for its stretch which a newly deferred
// request, on either camera, or the stop does not wake: nothing else changes here, so without
// their wake-up the thread would sleep on for ever.
TEST_P(ImageRequestServerWakeTest, NewDeferralAndStopEndTheSleep)
{
    const wake_case& c = GetParam();
    for (scripted_grabber* g : {&first_, &second_}) {
        g->set_extract(false, 2);
        g->set_ready(false);
    }
    request_and_flush(100, 1000, 64, c.head_side);
    ASSERT_EQ(server_->deferred_count(), 1u);
    counted_serve_thread serve(*server_);
    // The look that finds the head waiting; the pass after it sleeps until a change.
    ASSERT_TRUE(serve.wait_passes(1));
    request_and_flush(101, 3000, 64, c.new_side);
    ASSERT_EQ(server_->deferred_count(), 2u);
    EXPECT_TRUE(serve.wait_passes(2));
    const bool ended = serve.end([this] { server_->stop(); });
    EXPECT_TRUE(ended);
    if (!ended)
        (c.head_side ? first_ : second_).changes().fire();
    EXPECT_TRUE(target_.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Cameras, ImageRequestServerWakeTest, testing::ValuesIn(wake_cases),
                         [](const auto& info) { return info.param.name; });

// Catches a head left asleep when its grabber changes (the proxy fires after each stored
// frame): the stretch now complete is served without any other wake-up.
TEST_F(ImageRequestServerTest, ChangeOfTheHeadsGrabberEndsTheSleep)
{
    defer_requests(100, 1);
    first_.set_ready(false);
    counted_serve_thread serve(*server_);
    ASSERT_TRUE(serve.wait_passes(1));
    first_.set_ready(true);
    first_.set_extract(true, 0);
    first_.changes().fire();
    EXPECT_TRUE(target_.wait_for(1));
    EXPECT_EQ(target_.reports(), std::vector<std::string>{"served 100 1032"});
    EXPECT_TRUE(serve.end([this] { server_->stop(); }));
}

namespace {

class recording_sink : public message_sink
{
  public:
    void show(kind k, const std::string& text, const std::string& caption) override
    {
        std::lock_guard lock(mutex);
        boxes.push_back((k == kind::warning ? "" : "not a warning: ") + caption + ": " + text);
    }
    std::mutex mutex;
    std::vector<std::string> boxes; // guarded by mutex while threads report
};

// Texts that hold the first caller inside the warning until a second caller has either come in
// too or gone its way, so two callers that both pass the once-only test are caught every time.
class gate_string_source : public string_source
{
  public:
    std::string text(std::uint32_t id) const override
    {
        std::unique_lock lock(mutex_);
        if (++entered_ == 1) {
            changed_.notify_all();
            changed_.wait(lock, [this] { return entered_ > 1 || other_done_; });
        }
        changed_.notify_all();
        return id == 134 ? "Cameras" : "Second camera ahead";
    }
    void wait_first_inside() const
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return entered_ > 0; });
    }
    void other_done()
    {
        std::lock_guard lock(mutex_);
        other_done_ = true;
        changed_.notify_all();
    }

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int entered_ = 0; // guarded by mutex_
    bool other_done_ = false; // guarded by mutex_
};

class ImageRequestServerSyncTest : public ImageRequestServerTest
{
  protected:
    void SetUp() override
    {
        ImageRequestServerTest::SetUp();
        message_sink::install(&sink_);
    }
    void TearDown() override
    {
        message_sink::install(nullptr);
        ImageRequestServerTest::TearDown();
    }
    void store_threshold(std::uint32_t value)
    {
        registry_ensure_branch();
        registry_set_program_dword(u"CameraDesync", value);
        server_ = std::make_unique<image_request_server>();
        server_->attach_grabber(&first_, 1);
        server_->attach_grabber(&second_, 0);
    }
    std::uint32_t check(std::uint32_t a, std::uint32_t b, bool on = true)
    {
        first_.set_frames(a);
        second_.set_frames(b);
        return server_->check_camera_sync(on, &strings_);
    }

    recording_sink sink_;
    recording_string_source strings_{
        {{134, "Cameras"}, {139, "First camera ahead"}, {140, "Second camera ahead"}}};
};

} // namespace

// Catches a warning one frame early, the wrong text for the lagging camera, and a second box.
TEST_F(ImageRequestServerSyncTest, WarnsOnceAtThreshold)
{
    EXPECT_EQ(server_->desync_threshold(), 500);
    EXPECT_EQ(check(1000, 1499), 1499u);
    EXPECT_TRUE(sink_.boxes.empty());
    EXPECT_EQ(check(1000, 1500), 1500u);
    EXPECT_EQ(sink_.boxes, std::vector<std::string>{"Cameras: Second camera ahead"});
    EXPECT_EQ(check(5000, 1000), 5000u);
    EXPECT_EQ(sink_.boxes.size(), 1u);
}

// The user-interface timer and the host thread both check the counts. Catches two warnings
// when the second caller comes in while the first is still raising its box.
TEST_F(ImageRequestServerSyncTest, TwoRacingCallersRaiseOneWarning)
{
    first_.set_frames(1000);
    second_.set_frames(3000);
    gate_string_source gate;
    std::thread timer([&] { server_->check_camera_sync(true, &gate); });
    gate.wait_first_inside();
    std::thread host([&] {
        server_->check_camera_sync(true, &gate);
        gate.other_done();
    });
    host.join();
    timer.join();
    EXPECT_EQ(sink_.boxes, std::vector<std::string>{"Cameras: Second camera ahead"});
}

// Catches the wrong text when the first camera is ahead, and a warning while not acquiring.
TEST_F(ImageRequestServerSyncTest, FirstAheadAndUncheckedCalls)
{
    EXPECT_EQ(check(2000, 1000, false), 2000u);
    EXPECT_TRUE(sink_.boxes.empty());
    check(2000, 1000);
    EXPECT_EQ(sink_.boxes, std::vector<std::string>{"Cameras: First camera ahead"});
}

// Catches the low 16 bits of the stored value not being used, and a box for equal counts
// with threshold 0 (the warning is spent without one).
TEST_F(ImageRequestServerSyncTest, StoredThresholdZeroSpendsWarningSilently)
{
    store_threshold(0x10000);
    EXPECT_EQ(server_->desync_threshold(), 0);
    check(1000, 1000);
    check(1000, 3000);
    EXPECT_TRUE(sink_.boxes.empty());
}
