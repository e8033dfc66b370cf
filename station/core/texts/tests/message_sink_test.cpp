#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/core/texts/message_sink.h"

namespace {

struct recording : message_sink
{
    void show(kind k, const std::string& text, const std::string& caption) override
    {
        seen.push_back((k == kind::error ? "error " : "warning ") + caption + ": " + text);
    }
    std::vector<std::string> seen;
};

// A report must reach the installed sink with its kind and texts, and once the sink is removed
// it must go nowhere near it (a removed sink may already be gone).
TEST(MessageSinkTest, ReportsReachOnlyTheInstalledSink)
{
    recording sink;
    message_sink::install(&sink);
    message_sink::report(message_sink::kind::error, "no answer", "Cameras");
    message_sink::report(message_sink::kind::warning, "drifting", "Sync");
    message_sink::install(nullptr);
    testing::internal::CaptureStderr();
    message_sink::report(message_sink::kind::error, "lost", "Images");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Images: lost\n");
    EXPECT_EQ(sink.seen,
              (std::vector<std::string>{"error Cameras: no answer", "warning Sync: drifting"}));
}

} // namespace
