#include <chrono>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "platform/ui/tests/gui_test_support.h"
#include "station/core/texts/message_sink.h"
#include "station/ui/look/window_message_sink.h"

namespace {

struct seen_box
{
    QThread* thread;
    message_box_request request;
};

// Boxes answered by a responder that notes the thread each one was built on; the responder
// only ever runs on the user-interface thread when the sink is right, so the list needs no
// lock there, and a box run on a worker shows up as a race under ThreadSanitizer as well as
// by its thread.
class WindowMessageSinkThreadsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        message_sink::install(&sink_);
        message_box::set_responder([this](const message_box_request& request) {
            seen_.push_back({QThread::currentThread(), request});
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        // Boxes still queued must not outlive the responder's list.
        QCoreApplication::processEvents();
        message_sink::install(nullptr);
        message_box::set_responder({});
    }

    static QThread* gui_thread() { return QCoreApplication::instance()->thread(); }

    window_message_sink sink_;
    std::vector<seen_box> seen_;
};

struct kind_case
{
    const char* name;
    message_sink::kind kind;
    unsigned style;
};

void PrintTo(const kind_case& c, std::ostream* os)
{
    *os << c.name;
}

class WindowMessageSinkKindTest : public WindowMessageSinkThreadsTest,
                                  public ::testing::WithParamInterface<kind_case>
{
};

// The storage failure comes on the request-serve thread under the image registry's lock.
// Catches a box built on the reporting thread, and a reporter that waits for the answer: the
// user-interface thread is kept out of its event loop until the reporter has left its lock,
// so a waiting reporter never returns.
TEST_P(WindowMessageSinkKindTest, BoxFromWorkerIsPostedAndNotWaitedFor)
{
    std::mutex registry_lock;
    std::promise<void> reported;
    auto done = reported.get_future();
    std::thread worker([&] {
        std::lock_guard hold(registry_lock);
        message_sink::report(GetParam().kind, "Für das Bild fehlt Speicher", "Fehler");
        reported.set_value();
    });
    const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the reporting thread waited for the box";
    EXPECT_TRUE(seen_.empty()) << "the box ran before the user-interface thread took it";
    // Let a waiting reporter go so that the thread can be joined either way.
    ASSERT_TRUE(process_until([&] { return !seen_.empty(); }));
    worker.join();
    {
        std::lock_guard after(registry_lock); // the worker left its lock
    }

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].thread, gui_thread());
    EXPECT_EQ(seen_[0].request.parent, nullptr);
    EXPECT_EQ(seen_[0].request.text, QStringLiteral("Für das Bild fehlt Speicher"));
    EXPECT_EQ(seen_[0].request.caption, QStringLiteral("Fehler"));
    EXPECT_EQ(seen_[0].request.style, GetParam().style);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WindowMessageSinkKindTest,
    ::testing::Values(kind_case{"Error", message_sink::kind::error, MB_OK | MB_ICONERROR},
                      kind_case{"Warning", message_sink::kind::warning, MB_OK | MB_ICONWARNING}),
    [](const auto& info) { return std::string(info.param.name); });

// Catches boxes lost or reordered on their way, and any of them built on a reporting thread,
// with several threads reporting at once.
TEST_F(WindowMessageSinkThreadsTest, BoxesFromManyThreadsAllShowOnGuiThreadInEachThreadsOrder)
{
    constexpr int threads = 6;
    constexpr int per_thread = 40;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i)
                message_sink::report(message_sink::kind::warning,
                                     std::to_string(t) + ":" + std::to_string(i), "Sync");
        });
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(process_until([&] { return seen_.size() == threads * per_thread; }));

    std::vector<int> next(threads, 0);
    for (const seen_box& box : seen_) {
        EXPECT_EQ(box.thread, gui_thread());
        const QStringList parts = box.request.text.split(QLatin1Char(':'));
        ASSERT_EQ(parts.size(), 2);
        const int t = parts[0].toInt();
        ASSERT_GE(t, 0);
        ASSERT_LT(t, threads);
        EXPECT_EQ(parts[1].toInt(), next[t]) << "thread " << t;
        ++next[t];
    }
}

// Catches a box raised on the user-interface thread that is posted instead of shown before
// the report returns.
TEST_F(WindowMessageSinkThreadsTest, BoxOnGuiThreadShowsBeforeReportReturns)
{
    message_sink::report(message_sink::kind::error, "COM3 did not answer", "Camera check");
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].thread, gui_thread());
}

} // namespace
