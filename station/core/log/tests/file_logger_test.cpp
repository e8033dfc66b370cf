#include <cerrno>
#include <regex>

#include "platform/files/utf16.h"
#include "station/core/log/file_logger.h"
#include "station/core/log/tests/log_test_support.h"
#include "station/core/registry/registry.h"

namespace {

class FileLoggerTest : public temp_folder_test
{
  protected:
    void SetUp() override
    {
        temp_folder_test::SetUp();
        previous_ = debug_sink::install(&sink_);
        logger_ = file_logger{};
    }
    void TearDown() override
    {
        debug_sink::install(previous_);
        temp_folder_test::TearDown();
    }
    void set_path(const std::filesystem::path& path)
    {
        const std::u16string wide = files::to_utf16(path.string());
        std::copy(wide.begin(), wide.end(), logger_.path());
        logger_.path()[wide.size()] = 0;
    }

    file_logger logger_{};
    recording_sink sink_;
    debug_sink* previous_ = nullptr;
};

// The process-wide setting must start at zero before any code runs.
TEST_F(FileLoggerTest, InstanceStartsEmpty)
{
    EXPECT_EQ(file_logger::instance().level(), 0u);
    EXPECT_EQ(file_logger::instance().path()[0], 0);
}

// Level 3 lets 1-3 through and holds back 4-6; levels outside 1-6 are refused, never used as
// an index into the names.
TEST_F(FileLoggerTest, FiltersByConfiguredLevel)
{
    logger_.set_level(3);
    for (std::uint32_t level : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 1000u})
        logger_.write(level, "a.cpp", 1, "m");
    const auto lines = sink_.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" FATAL "), std::string::npos);
    EXPECT_NE(lines[1].find(" ERROR "), std::string::npos);
    EXPECT_NE(lines[2].find(" WARN  "), std::string::npos);
}

// Level 0 writes nothing whatever the line's level; a level above 6 still passes 1-6.
TEST_F(FileLoggerTest, LevelZeroWritesNothing)
{
    logger_.write(1, "a.cpp", 1, "m");
    EXPECT_TRUE(sink_.lines().empty());
    logger_.set_level(9);
    logger_.write(6, "a.cpp", 1, "m");
    EXPECT_EQ(sink_.lines().size(), 1u);
}

// The line must read time, name, file part, line and message with CR LF, to the debugger
// output and appended to the file.
TEST_F(FileLoggerTest, WritesTheLineToOutputAndFile)
{
    logger_.set_level(6);
    set_path(dir_ / "level.log");
    logger_.write(2, "C:\\src\\kelvane\\main_dlg.cpp", 42, "first");
    logger_.write(6, "/src/station/grab.cpp", 7, "second");
    const std::regex first(R"(\d{2}-\w+ \d{2}:\d{2}:\d{2} ERROR main_dlg\.cpp\(42\) : first\r\n)");
    const auto lines = sink_.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(lines[0], first)) << lines[0];
    EXPECT_NE(lines[1].find(" TRACE grab.cpp(7) : second\r\n"), std::string::npos);
    EXPECT_EQ(read_file(dir_ / "level.log"), lines[0] + lines[1]);
}

// An empty path must touch no file; an unopenable one reports on the debugger output.
TEST_F(FileLoggerTest, PathHandling)
{
    logger_.set_level(6);
    logger_.write(1, "a.cpp", 1, "m");
    EXPECT_EQ(sink_.lines().size(), 1u);
    set_path(dir_ / "missing" / "x.log");
    logger_.write(1, "a.cpp", 1, "m");
    EXPECT_EQ(sink_.lines().back(), "Could not open logfile\n");
}

// A long message must be cut to the 256-byte line, keeping its line end.
TEST_F(FileLoggerTest, LongLineIsCut)
{
    logger_.set_level(6);
    logger_.write(1, "a.cpp", 1, std::string(400, 'm').c_str());
    const std::string line = sink_.lines().at(0);
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.substr(253), "\r\n");
}

// The loader must take the level and path from the registry, and clear both without a level.
TEST_F(FileLoggerTest, LoadsFromTheRegistry)
{
    set_path(dir_ / "old.log");
    logger_.set_level(4);
    logger_.load();
    EXPECT_EQ(logger_.level(), 0u);
    EXPECT_EQ(logger_.path()[0], 0);

    registry_ensure_branch();
    registry_set_program_dword(u"LogLevel", 5);
    const char16_t path[] = u"/tmp/k.log";
    registry_set_program_string(u"LogFile", path, sizeof path);
    logger_.load();
    EXPECT_EQ(logger_.level(), 5u);
    EXPECT_EQ(std::u16string(logger_.path()), u"/tmp/k.log");
}

// The last error's text must come out at level ERROR.
TEST_F(FileLoggerTest, WritesLastError)
{
    logger_.set_level(2);
    errno = ENOENT;
    logger_.write_last_error("x.cpp", 3);
    EXPECT_NE(sink_.lines().at(0).find("ERROR x.cpp(3) : No such file or directory"),
              std::string::npos);
}

} // namespace
