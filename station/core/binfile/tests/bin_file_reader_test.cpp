#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "station/core/binfile/bin_file_reader.h"
#include "station/core/binfile/bin_file_writer.h"
#include "station/core/binfile/tests/bin_file_fixture.h"
#include "streams/tests/golden_values.h"

namespace {

class BinFileReaderTest : public BinFileFixture
{
  protected:
    // Writes raw bytes with a tool of its own, independent of bin_file_writer.
    std::filesystem::path raw_file(const char* name, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return file(name);
    }
};

int code_of(const std::function<void()>& step)
{
    try {
        step();
    } catch (int code) {
        return code;
    }
    return 0;
}

// Catches a reader that misreads the 11-byte file or reads past its end
// without the int -2.
TEST_F(BinFileReaderTest, ReadsTheElevenByteFileThenThrowsMinusTwo)
{
    bin_file_reader reader(
        raw_file("eleven.bin", {0x01, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}));
    bool b = false;
    short s = 0;
    double d = 0;
    reader >> b >> s >> d;
    EXPECT_TRUE(b);
    EXPECT_EQ(s, 0x1234);
    EXPECT_EQ(d, 1.0);
    unsigned char extra = 9;
    EXPECT_EQ(code_of([&] { reader >> extra; }), -2);
    EXPECT_EQ(extra, 9);
}

// Catches a refill that drops the unread tail of the buffer, splitting the
// value that straddles the 32767-byte boundary.
TEST_F(BinFileReaderTest, ValueAcrossTheBufferBoundaryComesOutWhole)
{
    std::vector<unsigned char> bytes(32765, 0xEE);
    for (unsigned char b : {0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F})
        bytes.push_back(b);
    bin_file_reader reader(raw_file("boundary.bin", bytes));
    reader.skip(32765);
    int i = 0;
    double d = 0;
    reader >> i >> d;
    EXPECT_EQ(i, 0x11223344);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(code_of([&] { reader.skip(1); }), -2);
}

// Catches a value that is cut short at the end of the file instead of refused.
TEST_F(BinFileReaderTest, PartialValueAtTheEndThrowsMinusTwoAndKeepsDestination)
{
    bin_file_reader reader(raw_file("short.bin", {0x01, 0x02, 0x03}));
    int value = 5;
    EXPECT_EQ(code_of([&] { reader >> value; }), -2);
    EXPECT_EQ(value, 5);
    unsigned short rest = 0;
    reader >> rest;
    EXPECT_EQ(rest, 0x0201);
}

// Catches a bool read that compares with 1 instead of testing for non-zero.
TEST_F(BinFileReaderTest, AnyNonZeroByteReadsAsTrue)
{
    bin_file_reader reader(raw_file("bools.bin", {0x02, 0xFF, 0x00}));
    bool a = false;
    bool b = false;
    bool c = true;
    reader >> a >> b >> c;
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_FALSE(c);
}

// Catches a missing file or a folder opened as if it were a file.
TEST_F(BinFileReaderTest, OpenFailureThrowsMinusOne)
{
    EXPECT_EQ(code_of([&] { bin_file_reader reader(file("absent.bin")); }), -1);
    EXPECT_EQ(code_of([&] { bin_file_reader reader(folder_.path()); }), -1);
}

class BinFileGoldenTest : public BinFileFixture, public testing::WithParamInterface<golden_value>
{
};

// Catches a slot that the file streams move in another order or width than the
// rest of the library: host order, long as four bytes.
TEST_P(BinFileGoldenTest, RoundTripsEverySlotInHostOrder)
{
    {
        bin_file_writer writer(file("value.bin"));
        GetParam().write(writer);
    }
    const std::vector<unsigned> expected(GetParam().host.begin(), GetParam().host.end());
    EXPECT_EQ(od_bytes(file("value.bin")), expected);
    bin_file_reader reader(file("value.bin"));
    EXPECT_TRUE(GetParam().read_matches(reader));
}

INSTANTIATE_TEST_SUITE_P(EverySlot, BinFileGoldenTest, testing::ValuesIn(golden_values()),
                         golden_name);

} // namespace
