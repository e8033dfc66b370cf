#include <cstdint>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/ui/tests/gui_test_support.h"
#include "platform/ui/window_registry.h"
#include "station/ui/maindlg/latest_display_request.h"

namespace {

constexpr std::uint32_t show_message = 0x8001;

// A rail window that draws slowly: while it draws, the host asks for more images, on a
// thread of its own as the host thread does.
class SlowDrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        window_ = window_registry::add([this](std::uint32_t id, std::uint64_t, std::int64_t) {
            if (id == show_message)
                draw();
        });
        requests_ = std::make_unique<latest_display_request>(window_, show_message);
    }
    void TearDown() override { window_registry::remove(window_); }

    void ask(int count)
    {
        std::thread host([this, count] {
            for (int k = 0; k < count; ++k)
                requests_->request(++newest_);
        });
        host.join();
    }
    void draw()
    {
        draws_.push_back({requests_->take(), newest_});
        if (draws_.size() < slow_draws)
            ask(asked_while_drawing_);
    }

    static constexpr std::size_t slow_draws = 5;
    int asked_while_drawing_ = 50;
    window_handle window_ = 0;
    std::unique_ptr<latest_display_request> requests_;
    std::uint32_t newest_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> draws_; // (drawn, newest asked)
};

// Catches display requests that queue one draw each behind a slow draw, so that the shown
// image falls ever further behind the host's newest request and the window's thread never
// gets out of drawing: each draw shows the newest image asked for, and all the requests that
// come during one draw give one more draw.
TEST_F(SlowDrawTest, EachDrawShowsTheNewestRequest)
{
    ask(1000);
    ASSERT_TRUE(process_until([&] { return draws_.size() >= slow_draws; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(draws_.size(), slow_draws);
    for (const auto& [drawn, newest] : draws_)
        EXPECT_EQ(drawn, newest);
    EXPECT_EQ(draws_.back().first, 1000u + 50 * (slow_draws - 1));
}

// Catches a request lost after the window has taken the newest id (the next request finds a
// message still marked on its way and posts none): each request after a draw is drawn.
TEST_F(SlowDrawTest, RequestAfterADrawIsDrawn)
{
    asked_while_drawing_ = 0;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        ask(1);
        ASSERT_TRUE(process_until([&] { return draws_.size() == n; }));
        EXPECT_EQ(draws_.back().first, n);
    }
}

} // namespace
