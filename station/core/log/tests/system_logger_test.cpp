#include <thread>

#include "platform/registry/registry_store.h"
#include "station/core/globals/locked_global.h"
#include "station/core/log/system_logger.h"
#include "station/core/log/system_logger_imp.h"
#include "station/core/log/tests/log_test_support.h"

namespace {

constexpr const char* banner = "09:05:17.042Log record: System-7260. System Log File started.\r\n";
constexpr const char* closing = "09:05:17.042Log record: System-7260. System Log File closed.\r\n";

class SystemLoggerTest : public temp_folder_test
{
  protected:
    std::string app_dir() const { return (dir_ / "app").string() + "/"; }
    std::filesystem::path log_file() const
    {
        return dir_ / "app" / "Quorin_Logs" / "Session_171226_0905.log";
    }
    void SetUp() override
    {
        temp_folder_test::SetUp();
        std::filesystem::create_directories(dir_ / "app");
    }
    void set_logging(const registry_value& value)
    {
        bool created = false;
        registry_store::create_key(u"SOFTWARE\\Korvath Rail\\Trevik7260", created);
        registry_store::set(u"SOFTWARE\\Korvath Rail\\Trevik7260", u"Logging", value);
    }

    fixed_clock clock_;
};

// A run with nothing to say must leave no file, also at exit.
TEST_F(SystemLoggerTest, QuietRunCreatesNoFile)
{
    {
        system_logger_imp log(app_dir(), clock_);
        EXPECT_TRUE(log.path_ok());
        EXPECT_EQ(log.path(), log_file().string());
        log.log_debug("debug is off");
        log.flush(0);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "app" / "Quorin_Logs"));
    EXPECT_FALSE(std::filesystem::exists(log_file()));
}

// The third record must let a flush write all three, banner first, byte for byte with CR LF.
TEST_F(SystemLoggerTest, ThirdRecordMakesFlushWriteEverything)
{
    system_logger_imp log(app_dir(), clock_);
    log.log_error("camera lost");
    log.flush(0);
    EXPECT_FALSE(std::filesystem::exists(log_file()));
    clock_.set({2026, 12, 17, 12, 0, 0, 0});
    log.log_warning("disk low");
    log.flush(0);
    EXPECT_EQ(read_file(log_file()), std::string(banner) + "09:05:17.042Error: camera lost\r\n" +
                                         "12:00:00.000Warning: disk low\r\n");
    EXPECT_EQ(log.queued_lines(), 0u);
}

// The threshold must hold back exactly keep lines and then write the whole queue.
TEST_F(SystemLoggerTest, FlushThresholdIsStrictlyAbove)
{
    system_logger_imp log(app_dir(), clock_);
    for (int i = 0; i < 19; ++i)
        log.log_record("x");
    log.flush(20);
    EXPECT_EQ(log.queued_lines(), 20u);
    EXPECT_FALSE(std::filesystem::exists(log_file()));
    log.log_record("x");
    log.flush(20);
    EXPECT_EQ(log.queued_lines(), 0u);
    const std::string text = read_file(log_file());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
}

struct prefix_case
{
    const char* label;
    void (system_logger_i::*op)(const char*);
    const char* expected;
};

// Test output names the row, not its bytes.
void PrintTo(const prefix_case& row, std::ostream* os)
{
    *os << row.label;
}

class SystemLoggerPrefixTest : public SystemLoggerTest,
                               public testing::WithParamInterface<prefix_case>
{
};

// Every kind must carry its own prefix right after the stamp, with no blank between.
TEST_P(SystemLoggerPrefixTest, WritesStampPrefixTextAndCrLf)
{
    set_logging({registry_type::dword, {1, 0, 0, 0}});
    {
        system_logger_imp log(app_dir(), clock_);
        clock_.set({2026, 12, 17, 12, 0, 0, 0});
        (log.*GetParam().op)("text");
        log.log_record("second");
        log.flush(0);
    }
    const std::string text = read_file(log_file());
    const std::string expected =
        std::string(banner) + GetParam().expected + "\r\n" + "12:00:00.000Log record: second\r\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected);
}

const prefix_case prefix_cases[] = {
    {"Record", &system_logger_i::log_record, "12:00:00.000Log record: text"},
    {"Error", &system_logger_i::log_error, "12:00:00.000Error: text"},
    {"Warning", &system_logger_i::log_warning, "12:00:00.000Warning: text"},
    {"Debug", &system_logger_i::log_debug, "12:00:00.000Debug Info: text"},
    {"Fatal", &system_logger_i::log_fatal, "12:00:00.000Fatal error: text"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SystemLoggerPrefixTest, testing::ValuesIn(prefix_cases),
                         [](const auto& info) { return std::string(info.param.label); });

struct logging_case
{
    const char* label;
    bool set;
    registry_value value;
    bool debug;
};

// Test output names the row, not its bytes.
void PrintTo(const logging_case& row, std::ostream* os)
{
    *os << row.label;
}

class SystemLoggerSwitchTest : public SystemLoggerTest,
                               public testing::WithParamInterface<logging_case>
{
};

// The debug switch is read as four bytes without looking at the type; missing or zero is off.
TEST_P(SystemLoggerSwitchTest, ReadsLoggingAtConstruction)
{
    if (GetParam().set)
        set_logging(GetParam().value);
    system_logger_imp log(app_dir(), clock_);
    EXPECT_EQ(log.debug(), GetParam().debug);
    log.log_debug("d");
    EXPECT_EQ(log.queued_lines(), GetParam().debug ? 2u : 1u);
}

const logging_case logging_cases[] = {
    {"Missing", false, {}, false},
    {"Zero", true, {registry_type::dword, {0, 0, 0, 0}}, false},
    {"One", true, {registry_type::dword, {1, 0, 0, 0}}, true},
    {"HighByte", true, {registry_type::dword, {0, 0, 0, 1}}, true},
    {"OtherType", true, {registry_type::sz, {'1', 0}}, true},
    {"TooLarge", true, {registry_type::binary, {1, 0, 0, 0, 0}}, false},
};

INSTANTIATE_TEST_SUITE_P(Values, SystemLoggerSwitchTest, testing::ValuesIn(logging_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Two runs in the same minute must share one file, the second appending after the first.
TEST_F(SystemLoggerTest, TwoRunsInOneMinuteAppend)
{
    for (const char* text : {"run one", "run two"}) {
        system_logger_imp log(app_dir(), clock_);
        log.log_record(text);
        log.log_record(text);
        log.flush(0);
    }
    const std::string one = std::string(banner) + "09:05:17.042Log record: run one\r\n" +
                            "09:05:17.042Log record: run one\r\n" + closing;
    const std::string two = std::string(banner) + "09:05:17.042Log record: run two\r\n" +
                            "09:05:17.042Log record: run two\r\n" + closing;
    EXPECT_EQ(read_file(log_file()), one + two);
}

// Records still queued at exit must reach the file with the closing record, also when the
// run had too few records for any flush to write.
TEST_F(SystemLoggerTest, ExitWritesWhatIsStillQueued)
{
    {
        system_logger_imp log(app_dir(), clock_);
        log.log_error("only one");
        log.flush(0);
    }
    EXPECT_EQ(read_file(log_file()),
              std::string(banner) + "09:05:17.042Error: only one\r\n" + closing);
}

// After close nothing may be written any more, not even at exit.
TEST_F(SystemLoggerTest, CloseWritesOnceAndStops)
{
    {
        system_logger_imp log(app_dir(), clock_);
        log.log_record("a");
        log.log_record("b");
        log.close();
        log.log_record("late");
        log.flush(0);
    }
    const std::string text = read_file(log_file());
    EXPECT_EQ(text.substr(text.size() - std::string(closing).size()), closing);
    EXPECT_EQ(text.find("late"), std::string::npos);
}

// Without its folder the log must queue silently and never write anywhere.
TEST_F(SystemLoggerTest, FolderThatCannotBeMadeWritesNothing)
{
    const std::string missing = (dir_ / "gone").string() + "/";
    {
        system_logger_imp log(missing, clock_);
        EXPECT_FALSE(log.path_ok());
        EXPECT_EQ(log.queued_lines(), 0u);
        for (int i = 0; i < 5; ++i)
            log.log_record("r");
        EXPECT_EQ(log.queued_lines(), 5u);
        log.flush(0);
        EXPECT_EQ(log.queued_lines(), 5u);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "gone"));
}

// A file that cannot be opened must keep the queue for the next flush.
TEST_F(SystemLoggerTest, UnopenableFileKeepsTheQueue)
{
    system_logger_imp log(app_dir(), clock_);
    log.log_record("a");
    log.log_record("b");
    std::filesystem::create_directory(log_file());
    log.flush(0);
    EXPECT_EQ(log.queued_lines(), 3u);
    std::filesystem::remove(log_file());
    log.flush(0);
    EXPECT_EQ(log.queued_lines(), 0u);
    EXPECT_EQ(read_file(log_file()).substr(0, std::string(banner).size()), banner);
}

// A failed write must keep its line: on a full device nothing is lost from the queue.
TEST_F(SystemLoggerTest, FailedWriteKeepsItsLine)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    system_logger_imp log(app_dir(), clock_);
    log.log_record("a");
    log.log_record("b");
    std::filesystem::create_symlink("/dev/full", log_file());
    log.flush(0);
    EXPECT_EQ(log.queued_lines(), 3u);
}

// The queue must stay bounded when nothing can be written, dropping and counting the oldest.
TEST_F(SystemLoggerTest, QueueIsBounded)
{
    system_logger_imp log((dir_ / "gone").string() + "/", clock_);
    for (std::size_t i = 0; i < system_logger_imp::max_queued_lines + 5; ++i)
        log.log_record("r");
    EXPECT_EQ(log.queued_lines(), system_logger_imp::max_queued_lines);
    EXPECT_EQ(log.dropped_lines(), 5u);
}

// A text too long for the 512-byte line must be cut, not overrun the line.
TEST_F(SystemLoggerTest, LongTextIsCutToTheLineBuffer)
{
    {
        system_logger_imp log(app_dir(), clock_);
        const std::string long_text(2000, 'x');
        log.log_record(long_text.c_str());
        log.log_record("y");
        log.flush(0);
    }
    const std::string text = read_file(log_file());
    const auto start = text.find("Log record: x");
    const auto end = text.find("\r\n", start);
    // 511 bytes with the line feed: stamp (12) + text + LF, CR added on disk.
    EXPECT_EQ(end - (start - 12) + 1, 511u);
}

// Records from two threads through the facade must all arrive, each line whole.
TEST_F(SystemLoggerTest, FacadeSerialisesThreads)
{
    {
        locked_global<system_logger_imp> global(app_dir(), clock_);
        auto work = [](const char* text) {
            for (int i = 0; i < 200; ++i) {
                system_logger().log_record(text);
                if (i % 25 == 0)
                    system_logger().flush(20);
            }
        };
        std::thread a(work, "from a");
        std::thread b(work, "from b");
        a.join();
        b.join();
        system_logger().flush(0);
    }
    const std::string text = read_file(log_file());
    std::istringstream lines(text);
    std::string line;
    int a = 0, b = 0;
    while (std::getline(lines, line)) {
        a += line == "09:05:17.042Log record: from a\r";
        b += line == "09:05:17.042Log record: from b\r";
    }
    EXPECT_EQ(a, 200);
    EXPECT_EQ(b, 200);
}

} // namespace
