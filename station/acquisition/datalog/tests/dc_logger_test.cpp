#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "station/acquisition/datalog/dc_logger.h"
#include "station/acquisition/datalog/isr.h"
#include "station/acquisition/datalog/tests/data_log_fixture.h"
#include "station/acquisition/requests/image_request.h"
#include "station/acquisition/trigger/camera_trigger_2.h"

namespace {

// The decoded line of a record without counters, as the reader prints it.
std::string line(std::uint32_t type, std::uint32_t a, std::uint32_t b, std::uint32_t position,
                 std::int32_t offset, std::uint32_t corrected)
{
    std::string text = std::to_string(type) + " " + std::to_string(a) + " " + std::to_string(b) +
                       " " + std::to_string(position) + " " + std::to_string(offset);
    for (int i = 0; i < 10; ++i)
        text += " 0";
    return text + " 0 " + std::to_string(corrected);
}

class DataLogTest : public data_log_fixture
{
  protected:
    void SetUp() override
    {
        data_log_fixture::SetUp();
        open_session(u"run1");
    }

    // One step of the offset, so that every following sample differs.
    void step_offset(dc_logger& logger)
    {
        dialogs.entry = offset_entry{0, 0, 1, false};
        logger.edit_offset();
    }
};

// Catches records lost at the buffer's edge, a buffer written before it is full or a layout
// other than 48 packed little-endian bytes: 302 records are one full write at the 257th and
// the rest at the stop, decoded by an independent reader.
TEST_F(DataLogTest, StartSamplesStopGiveWholeRecordsInOrder)
{
    dc_logger logger;
    logger.start();
    for (int i = 1; i <= 255; ++i) {
        step_offset(logger);
        logger.log_if_changed();
    }
    EXPECT_EQ(std::filesystem::file_size(data_log()), 0u);
    step_offset(logger);
    logger.log_if_changed();
    EXPECT_EQ(std::filesystem::file_size(data_log()), 12288u);
    for (int i = 257; i <= 300; ++i) {
        step_offset(logger);
        logger.log_if_changed();
    }
    logger.stop();

    ASSERT_EQ(std::filesystem::file_size(data_log()), 14496u);
    const std::vector<std::string> records = decode(data_log());
    ASSERT_EQ(records.size(), 302u);
    EXPECT_EQ(records[0], line(1, 0, 0, 0, 0, 0));
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(records[i], line(0, 0, 0, 0, i, i)) << i;
    EXPECT_EQ(records[301], line(2, 0, 0, 0, 300, 300));
}

// Catches log.cfg 0 not deleting the log, or buffered records written before the delete.
TEST_F(DataLogTest, KeepZeroDeletesTheLogAtStop)
{
    write_log_cfg(std::string(1, '\0'));
    dc_logger logger;
    EXPECT_FALSE(logger.keep());
    logger.start();
    for (int i = 0; i < 300; ++i) {
        step_offset(logger);
        logger.log_if_changed();
    }
    ASSERT_TRUE(std::filesystem::exists(data_log()));
    logger.stop();
    EXPECT_FALSE(std::filesystem::exists(data_log()));
}

// Catches a second start without a stop that leaks the first log or writes its buffered
// records into the second session's file.
TEST_F(DataLogTest, SecondStartClosesTheFirstLogWithItsRecords)
{
    dc_logger logger;
    logger.start();
    for (int i = 0; i < 3; ++i) {
        step_offset(logger);
        logger.log_if_changed();
    }
    const std::filesystem::path first = data_log();
    open_session(u"run2");
    logger.start();
    step_offset(logger);
    logger.log_if_changed();
    logger.stop();

    const std::vector<std::string> first_records = decode(first);
    ASSERT_EQ(first_records.size(), 4u);
    EXPECT_EQ(first_records[0], line(1, 0, 0, 0, 0, 0));
    EXPECT_EQ(first_records[3], line(0, 0, 0, 0, 3, 3));
    const std::vector<std::string> second_records = decode(data_log());
    ASSERT_EQ(second_records.size(), 3u);
    EXPECT_EQ(second_records[0], line(1, 0, 0, 0, 3, 3));
    EXPECT_EQ(second_records[2], line(2, 0, 0, 0, 4, 4));
}

// Catches an old data.log overwritten from its first byte (leaving a corrupt tail) and new
// records shifted by a torn last record of the old one.
TEST_F(DataLogTest, AppendsAfterTheLastWholeRecordOfAnOldLog)
{
    {
        dc_logger logger;
        logger.start();
        logger.stop();
    }
    {
        std::ofstream torn(data_log(), std::ios::binary | std::ios::app);
        torn << std::string(20, '\x7f');
    }
    dc_logger logger;
    step_offset(logger);
    logger.start();
    logger.stop();

    const std::vector<std::string> records = decode(data_log());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], line(1, 0, 0, 0, 0, 0));
    EXPECT_EQ(records[1], line(2, 0, 0, 0, 0, 0));
    EXPECT_EQ(records[2], line(1, 0, 0, 0, 1, 1));
    EXPECT_EQ(records[3], line(2, 0, 0, 0, 1, 1));
}

// Catches a program exit that loses the buffered records of an open log.
TEST_F(DataLogTest, ExitWritesTheOpenLog)
{
    dc_logger logger;
    logger.start();
    const std::filesystem::path path = data_log();
    destroy_writer();
    EXPECT_EQ(decode(path), std::vector<std::string>{line(1, 0, 0, 0, 0, 0)});
}

// Catches simulation records that reach a closed log or carry the wrong type.
TEST_F(DataLogTest, SimulationSwitchesAreLoggedOnlyWhileStarted)
{
    dc_logger logger;
    logger.log_simulation(1);
    EXPECT_FALSE(std::filesystem::exists(data_log()));
    logger.start();
    logger.log_simulation(1);
    logger.log_simulation(0);
    logger.stop();
    const std::vector<std::string> records = decode(data_log());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1], line(3, 0, 0, 0, 0, 0));
    EXPECT_EQ(records[2], line(4, 0, 0, 0, 0, 0));
}

// Catches a noted request written to the file, or the latest record keeping stale fields.
TEST_F(DataLogTest, NotedRequestBecomesLatestRecordOnly)
{
    dc_logger logger;
    step_offset(logger);
    logger.start();
    image_request request;
    request.position = 5000;
    request.id = 77;
    logger.note_request(request);
    logger.stop();

    const dc_record latest = logger.latest_record();
    EXPECT_EQ(latest.type, 5u);
    EXPECT_EQ(latest.a, 5000u);
    EXPECT_EQ(latest.b, 77u);
    EXPECT_EQ(latest.offset, 0);
    EXPECT_EQ(latest.corrected, 0u);
    EXPECT_EQ(decode(data_log()).size(), 2u);
}

// Catches a recorded request with fields swapped or without the offset in its corrected
// position.
TEST_F(DataLogTest, RecordedRequestIsWrittenAndBecomesLatest)
{
    dc_logger logger;
    step_offset(logger);
    logger.start();
    EXPECT_EQ(isr().get_record().type, 1u);
    image_request request;
    request.position = 5000;
    request.id = 77;
    logger.log_request(request, 4990);
    logger.stop();

    EXPECT_EQ(decode(data_log())[1], line(5, 5000, 77, 4990, 1, 4991));
    EXPECT_EQ(isr().get_record().b, 77u);
    EXPECT_EQ(isr().get_record().corrected, 4991u);
}

// Catches records that do not carry the board's counters, and a sample of an unchanged board
// written twice.
TEST_F(DataLogTest, SamplesCarryTheBoardsCountersAndRepeatOnlyOnChange)
{
    dc_logger logger;
    camera_trigger_2 trigger;
    trigger.configure(128, 10);
    logger.start();
    board().move_encoder(3000);
    logger.log_if_changed();
    logger.log_if_changed();
    counter_sample now;
    trigger.read_counters(now);
    logger.stop();

    const std::vector<std::string> records = decode(data_log());
    ASSERT_EQ(records.size(), 3u);
    std::string counters;
    for (std::uint16_t value : now.values)
        counters += " " + std::to_string(value);
    EXPECT_EQ(records[1], "0 0 0 0 0" + counters + " 0 0");
    EXPECT_NE(now.values, counter_sample{}.values);
}

struct offset_case
{
    const char* label;
    std::int32_t before;
    offset_entry entry;
    bool accept;
    std::int32_t after;
};

class DataLogOffsetTest : public data_log_fixture, public testing::WithParamInterface<offset_case>
{
};

// Catches a wrong weight of feet or inches, a lost sign, a cancelled entry applied, and feet
// × 192 wrapping in 32 bits into a nonsense offset.
TEST_P(DataLogOffsetTest, AppliesTheEnteredChange)
{
    const offset_case& c = GetParam();
    dc_logger logger;
    if (c.before != 0) {
        const std::int64_t magnitude = c.before < 0 ? -std::int64_t(c.before) : c.before;
        dialogs.entry = offset_entry{0, 0, static_cast<std::uint32_t>(magnitude), c.before < 0};
        logger.edit_offset();
        ASSERT_EQ(logger.offset(), c.before);
    }
    dialogs.entry = c.entry;
    dialogs.accept = c.accept;
    logger.edit_offset();
    EXPECT_EQ(logger.offset(), c.after);
    EXPECT_EQ(dialogs.shown_with.back(), c.before);
}

const offset_case offset_cases[] = {
    {"Plus", 0, {1, 2, 3, false}, true, 227},
    {"Minus", 0, {1, 2, 3, true}, true, -227},
    {"MinusFromCurrent", 100, {1, 2, 3, true}, true, -127},
    {"Cancelled", 5, {1, 2, 3, false}, false, 5},
    {"FeetOverflow32Bits", 0, {30000000, 0, 0, false}, true, 0},
    {"LargestFeet", 0, {11184810, 0, 0, false}, true, 2147483520},
    {"PastTheTop", 2147483000, {4, 0, 0, false}, true, 2147483000},
    {"PastTheBottom", -2147483000, {4, 0, 0, true}, true, -2147483000},
};

INSTANTIATE_TEST_SUITE_P(Entries, DataLogOffsetTest, testing::ValuesIn(offset_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Catches a logger whose dialogs run without a window layer, or the monitor over another
// logger.
TEST_F(DataLogTest, MonitorRunsOverThisLogger)
{
    dc_logger logger;
    logger.show_monitor();
    EXPECT_EQ(dialogs.monitored, std::vector<dc_logger*>{&logger});
    data_log_dialogs::install(nullptr);
    logger.show_monitor();
    logger.edit_offset();
    EXPECT_EQ(logger.offset(), 0);
}

struct log_cfg_case
{
    const char* label;
    std::optional<std::string> before; // nullopt: no file
    bool keep;
    std::string after;
};

class DataLogConfigTest : public data_log_fixture, public testing::WithParamInterface<log_cfg_case>
{
};

// Catches a missing or empty log.cfg read as "delete every data log", and a present one
// rewritten.
TEST_P(DataLogConfigTest, ReadsOrRewritesLogCfg)
{
    const log_cfg_case& c = GetParam();
    if (c.before)
        write_log_cfg(*c.before);
    dc_logger logger;
    EXPECT_EQ(logger.configured_keep(), c.keep);
    EXPECT_EQ(logger.keep(), c.keep);
    EXPECT_EQ(read_file(log_cfg()), c.after);
}

const log_cfg_case log_cfg_cases[] = {
    {"Missing", std::nullopt, true, std::string(1, '\1')},
    {"Empty", std::string(), true, std::string(1, '\1')},
    {"Zero", std::string(1, '\0'), false, std::string(1, '\0')},
    {"One", std::string(1, '\1'), true, std::string(1, '\1')},
    {"OtherByte", std::string("07"), true, std::string("07")},
};

INSTANTIATE_TEST_SUITE_P(Files, DataLogConfigTest, testing::ValuesIn(log_cfg_cases),
                         [](const auto& info) { return std::string(info.param.label); });

struct filter_case
{
    const char* label;
    int counter; // 1 to 10, 0 for a field other than the counters
    std::uint16_t from;
    std::uint16_t to;
    bool written;
};

class DataLogFilterTest : public testing::TestWithParam<filter_case>
{
};

// Catches a filter that writes every frame or encoder tick, or misses a real change.
TEST_P(DataLogFilterTest, WritesOnlyRealChanges)
{
    const filter_case& c = GetParam();
    dc_record last;
    dc_record next;
    if (c.counter == 0) {
        next.offset = c.to;
        next.corrected = c.to;
    } else {
        last.counters.values[c.counter - 1] = c.from;
        next.counters.values[c.counter - 1] = c.to;
    }
    EXPECT_EQ(!dc_logger::same_sample(next, last), c.written);
}

const filter_case filter_cases[] = {
    {"Counter3LowBits", 3, 0x0010, 0x0013, false},
    {"Counter3Step", 3, 0x0010, 0x0014, true},
    {"Counter7HighByte", 7, 0x12FF, 0x1300, true},
    {"Counter7LowByte", 7, 0x1200, 0x12FF, false},
    {"Counter9LowByte", 9, 0x3400, 0x34FE, false},
    {"Counter9HighByte", 9, 0x34FF, 0x3500, true},
    {"Counter1", 1, 0, 0xFFFF, false},
    {"Counter2", 2, 0, 0xFFFF, false},
    {"Counter4", 4, 0, 1, true},
    {"Counter5", 5, 0, 1, true},
    {"Counter6", 6, 0, 1, true},
    {"Counter8", 8, 0, 1, true},
    {"Counter10", 10, 0, 1, true},
    {"Offset", 0, 0, 1, true},
    {"Nothing", 0, 0, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Changes, DataLogFilterTest, testing::ValuesIn(filter_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Catches the field at 40 or the type taking part in the comparison the wrong way.
TEST(DataLogRecordTest, FilterIgnoresTheSpareFieldButNotTheType)
{
    dc_record last;
    dc_record next;
    next.reserved = 9;
    EXPECT_TRUE(dc_logger::same_sample(next, last));
    next.type = dc_record::start;
    EXPECT_FALSE(dc_logger::same_sample(next, last));
}

} // namespace
