#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "station/core/binfile/bin_file_writer.h"
#include "station/core/binfile/tests/bin_file_fixture.h"
#include "station/core/log/debug_sink.h"

namespace {

using values = std::vector<unsigned>;

class BinFileWriterTest : public BinFileFixture
{
};

// Catches a value written in the wrong order or width, or bytes left in the
// buffer at destruction: the file must be exactly these 11 bytes.
TEST_F(BinFileWriterTest, BoolShortDoubleMakeTheElevenByteFile)
{
    {
        bin_file_writer writer(file("eleven.bin"));
        writer << true << static_cast<short>(0x1234) << 1.0;
    }
    EXPECT_EQ(std::filesystem::file_size(file("eleven.bin")), 11u);
    EXPECT_EQ(od_bytes(file("eleven.bin")),
              (values{0x01, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}));
}

// Catches a skip that writes nothing or non-zero bytes.
TEST_F(BinFileWriterTest, SkipWritesZeroBytes)
{
    {
        bin_file_writer writer(file("skip.bin"));
        writer << static_cast<unsigned char>(0xAA);
        writer.skip(3);
        writer << static_cast<unsigned char>(0xBB);
    }
    EXPECT_EQ(od_bytes(file("skip.bin")), (values{0xAA, 0, 0, 0, 0xBB}));
}

// Catches a value split or reordered where the buffer is written out: it goes
// out before it fills, so the int after 32765 bytes stays whole.
TEST_F(BinFileWriterTest, ValueAtTheBufferBoundaryStaysWhole)
{
    {
        bin_file_writer writer(file("boundary.bin"));
        for (int i = 0; i < 32765; ++i)
            writer << static_cast<unsigned char>(i);
        writer << 0x11223344 << static_cast<unsigned char>(0x55);
    }
    EXPECT_EQ(std::filesystem::file_size(file("boundary.bin")), 32770u);
    EXPECT_EQ(od_bytes(file("boundary.bin"), 32763, 7),
              (values{32763 & 0xFF, 32764 & 0xFF, 0x44, 0x33, 0x22, 0x11, 0x55}));
}

// Catches bytes lost or doubled over many write-outs of the buffer.
TEST_F(BinFileWriterTest, ManyBuffersArriveComplete)
{
    constexpr unsigned count = 50000;
    {
        bin_file_writer writer(file("many.bin"));
        for (unsigned i = 0; i < count; ++i)
            writer << i;
    }
    const values bytes = od_bytes(file("many.bin"));
    ASSERT_EQ(bytes.size(), count * 4);
    for (unsigned i = 0; i < count; i += 997)
        EXPECT_EQ(bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                      bytes[i * 4 + 3] << 24,
                  i);
}

// Catches a writer that replaces nothing: an existing file is truncated.
TEST_F(BinFileWriterTest, ReplacesAnExistingFile)
{
    {
        bin_file_writer first(file("again.bin"));
        first << 1.0 << 2.0;
    }
    {
        bin_file_writer second(file("again.bin"));
        second << static_cast<unsigned char>(7);
    }
    EXPECT_EQ(od_bytes(file("again.bin")), values{7});
}

// Catches a failed create that yields a writer instead of the int -1.
TEST_F(BinFileWriterTest, CreateInAMissingFolderThrowsMinusOne)
{
    try {
        bin_file_writer writer(file("missing") / "x.bin");
        FAIL() << "no throw";
    } catch (int code) {
        EXPECT_EQ(code, -1);
    }
}

// Catches write errors passed over in silence: a full device fails the write
// of the buffer, and the insertion throws the int -1.
TEST_F(BinFileWriterTest, FailedWriteThrowsMinusOne)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    bin_file_writer writer("/dev/full");
    int code = 0;
    try {
        for (int i = 0; i < 40000; ++i)
            writer << static_cast<unsigned char>(1);
    } catch (int thrown) {
        code = thrown;
    }
    EXPECT_EQ(code, -1);
}

// Records the debug output while a test runs.
class recording_sink : public debug_sink
{
  public:
    recording_sink() : previous_(debug_sink::install(this)) {}
    ~recording_sink() override { debug_sink::install(previous_); }
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

  private:
    debug_sink* previous_;
    std::string text_;
};

// Catches a final write whose failure vanishes, or escapes the destructor.
TEST_F(BinFileWriterTest, FailedFinalWriteIsReportedThroughDebugOutput)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    recording_sink sink;
    {
        bin_file_writer writer("/dev/full");
        writer << 1 << 2;
    }
    EXPECT_NE(sink.text().find("final write of 8 bytes failed"), std::string::npos) << sink.text();
}

} // namespace
