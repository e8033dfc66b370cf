#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "runtime/thread_engine.h"
#include "station/acquisition/requests/time_pos_report.h"
#include "station/acquisition/requests/tpl_processor.h"
#include "station/acquisition/requests/tpr_container.h"

namespace {

const std::regex line_form(R"(\d{4}-\d{2}-\d{2}_\d{2}:\d{2}:\d{2}\.\d{3},(-?\d+))");

// Runs each test in a folder of its own, since the recorder writes below the current one.
class TplProcessorTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // The positions of the lines written so far; every line must have the record form.
    std::vector<std::string> positions()
    {
        std::ifstream in(dir_ / "TPL" / "tpl_record.txt", std::ios::binary);
        std::vector<std::string> out;
        std::string line;
        while (std::getline(in, line)) {
            EXPECT_FALSE(line.empty());
            EXPECT_EQ(line.back(), '\r');
            line.pop_back();
            std::smatch m;
            EXPECT_TRUE(std::regex_match(line, m, line_form)) << line;
            out.push_back(m.size() > 1 ? m[1].str() : line);
        }
        return out;
    }

    bool wait_for_lines(std::size_t n)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (positions().size() < n) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    void stop(thread_engine& engine, tpl_processor& processor)
    {
        processor.close();
        ASSERT_TRUE(engine.wait_on_exit(60000));
    }

    scoped_test_folder folder_{"kelvane_tpl"};
    const std::filesystem::path dir_ = folder_.path();
    std::filesystem::path previous_;
};

} // namespace

// Catches the recorder creating its folder or writing anywhere when "TPL" is missing.
TEST_F(TplProcessorTest, WithoutFolderInitializeFails)
{
    tpl_processor processor;
    EXPECT_FALSE(processor.initialize());
    processor.cleanup();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "TPL"));
}

// Catches a missing first or last record, or an old file not started afresh.
TEST_F(TplProcessorTest, StartAndCloseWriteTwoZeroRecords)
{
    std::filesystem::create_directories(dir_ / "TPL");
    std::ofstream(dir_ / "TPL" / "tpl_record.txt") << "old line\n";
    tpl_processor processor;
    thread_engine engine;
    ASSERT_TRUE(engine.set_context(&processor));
    ASSERT_TRUE(engine.go(0));
    stop(engine, processor);
    EXPECT_EQ(positions(), (std::vector<std::string>{"0", "0"}));
}

// Catches records written out of order, not collected while running, or positions written
// unsigned; the last record repeats the last position written.
TEST_F(TplProcessorTest, CollectedRecordsAreWrittenInOrder)
{
    std::filesystem::create_directories(dir_ / "TPL");
    tpr_container source;
    tpl_processor processor;
    processor.set_source(&source);
    thread_engine engine;
    ASSERT_TRUE(engine.set_context(&processor));
    ASSERT_TRUE(engine.go(0));
    for (std::uint32_t p : {5u, 6u, 0xFFFFFFFFu}) {
        time_pos_report r;
        r.stamp(p);
        source.add(r);
    }
    ASSERT_TRUE(wait_for_lines(4));
    EXPECT_EQ(positions(), (std::vector<std::string>{"0", "5", "6", "-1"}));
    time_pos_report r;
    r.stamp(7);
    source.add(r);
    stop(engine, processor);
    EXPECT_EQ(positions(), (std::vector<std::string>{"0", "5", "6", "-1", "7", "7"}));
}

// Catches a container that keeps the caller's record instead of a copy, or takes newest first.
TEST(TprContainerTest, KeepsCopiesOldestFirst)
{
    tpr_container container;
    time_pos_report r;
    r.stamp(1);
    container.add(r);
    r.stamp(2);
    container.add(r);
    container.lock();
    EXPECT_EQ(container.count(), 2u);
    auto first = container.take();
    auto second = container.take();
    auto none = container.take();
    container.unlock();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->position(), 1u);
    EXPECT_EQ(second->position(), 2u);
    EXPECT_EQ(none, nullptr);
    container.add(r);
    container.clear();
    EXPECT_EQ(container.count(), 0u);
}

// Catches a stamp with the wrong clock, a text in another form, or a file time off its epoch.
TEST(TimePosReportTest, StampTakesUtcTextAndFileTime)
{
    time_pos_report r(0);
    EXPECT_STREQ(r.text(), "");
    const std::time_t before = std::time(nullptr);
    r.stamp(42);
    const std::time_t after = std::time(nullptr);
    EXPECT_EQ(r.position(), 42u);
    EXPECT_EQ(std::strlen(r.text()), 23u);
    std::tm parts{};
    gmtime_r(&before, &parts);
    EXPECT_EQ(std::string(r.text()).substr(0, 5), std::to_string(parts.tm_year + 1900) + "-");
    const std::uint64_t unix_seconds = (r.file_time() - 116444736000000000ull) / 10000000;
    EXPECT_GE(unix_seconds, static_cast<std::uint64_t>(before));
    EXPECT_LE(unix_seconds, static_cast<std::uint64_t>(after));
    std::unique_ptr<time_pos_report> copy(r.clone());
    EXPECT_STREQ(copy->text(), r.text());
    EXPECT_EQ(copy->file_time(), r.file_time());
}
