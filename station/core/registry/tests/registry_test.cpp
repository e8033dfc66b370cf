#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/registry/registry_store.h"
#include "station/core/log/debug_sink.h"
#include "station/core/log/tests/recording_sink.h"
#include "station/core/registry/registry.h"

namespace {

class RegistryTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        previous_ = debug_sink::install(&sink_);
    }
    void TearDown() override
    {
        debug_sink::install(previous_);
        ::unsetenv("XDG_CONFIG_HOME");
    }

    scoped_test_folder folder_{"kelvane_registry"};
    const std::filesystem::path home_ = folder_.path();
    recording_sink sink_;
    debug_sink* previous_ = nullptr;
};

// Writes before the branch exists must fail without creating it; after the branch is made
// they must stick, and a second creation must stay silent.
TEST_F(RegistryTest, SetBeforeAndAfterTheBranchExists)
{
    std::uint32_t out = 77;
    EXPECT_FALSE(registry_set_dword(registry_root::current_user, program_branch, u"PPI", 32));
    EXPECT_FALSE(std::filesystem::exists(home_ / "Korvath Rail"));
    EXPECT_FALSE(registry_get_program_dword(u"PPI", out));
    EXPECT_EQ(out, 77u);

    registry_ensure_branch();
    EXPECT_EQ(sink_.lines(), std::vector<std::string>{"New registry branch created\n"});
    EXPECT_TRUE(registry_set_dword(registry_root::current_user, program_branch, u"PPI", 32));
    ASSERT_TRUE(registry_get_program_dword(u"ppi", out));
    EXPECT_EQ(out, 32u);

    registry_ensure_branch();
    EXPECT_EQ(sink_.lines().size(), 1u);
}

// A value of another type must read as missing, with the output untouched.
TEST_F(RegistryTest, TypeMismatchLeavesOutputUnchanged)
{
    registry_ensure_branch();
    const char16_t text[] = u"96";
    registry_set_program_string(u"PPI", text, sizeof text);
    std::uint32_t number = 5;
    EXPECT_FALSE(registry_get_program_dword(u"PPI", number));
    EXPECT_EQ(number, 5u);

    registry_set_program_dword(u"Offset", 7);
    char16_t buffer[8] = u"keep";
    std::uint32_t size = sizeof buffer;
    EXPECT_FALSE(
        registry_get_string(registry_root::current_user, program_branch, u"Offset", buffer, size));
    EXPECT_EQ(std::u16string(buffer), u"keep");
    EXPECT_EQ(size, sizeof buffer);
}

// Values must survive the writer: a later reader sees what was stored.
TEST_F(RegistryTest, PersistsAcrossReopen)
{
    registry_ensure_branch();
    registry_set_program_dword(u"VideoCreate", 1);
    const std::uint8_t placement[44] = {1, 2, 3, 44};
    registry_set_program_binary(u"RailWin", placement, sizeof placement);
    // A second process would see only the file.
    ASSERT_TRUE(std::filesystem::exists(home_ / "Korvath Rail" / "Trevik7260.conf"));
    std::uint32_t flag = 0;
    ASSERT_TRUE(registry_get_program_dword(u"VIDEOCREATE", flag));
    EXPECT_EQ(flag, 1u);
    std::uint8_t read_back[44] = {};
    std::uint32_t size = sizeof read_back;
    ASSERT_TRUE(registry_get_program_binary(u"RailWin", read_back, size));
    EXPECT_EQ(size, 44u);
    EXPECT_EQ(std::memcmp(read_back, placement, 44), 0);
    EXPECT_TRUE(registry_delete_value(u"RailWin"));
    EXPECT_FALSE(registry_get_program_binary(u"RailWin", read_back, size));
}

// A string stored without its terminator, or too long for the buffer, must never leave an
// unterminated or overrun buffer.
TEST_F(RegistryTest, StringsAreAlwaysTerminatedInsideTheBuffer)
{
    registry_ensure_branch();
    const char16_t text[] = u"/var/log/k.log";
    // The byte length the caller gives, without the terminator.
    registry_set_program_string(u"LogFile", text, 14 * 2);
    registry_value stored;
    ASSERT_EQ(registry_store::query(program_branch, u"LogFile", stored),
              registry_store::status::ok);
    EXPECT_EQ(stored.data.size(), 28u);

    char16_t exact[14];
    std::fill(std::begin(exact), std::end(exact), u'x');
    std::uint32_t size = sizeof exact;
    EXPECT_FALSE(
        registry_get_string(registry_root::current_user, program_branch, u"LogFile", exact, size));
    EXPECT_EQ(exact[13], u'x');
    EXPECT_EQ(size, sizeof exact);

    char16_t roomy[15];
    size = sizeof roomy;
    ASSERT_TRUE(
        registry_get_string(registry_root::current_user, program_branch, u"LogFile", roomy, size));
    EXPECT_EQ(std::u16string(roomy), u"/var/log/k.log");
}

// Values stored with no bytes must read as empty: their data pointer is null, and copying
// from it aborted the sanitizer builds. A DWORD needs its 4 bytes and is missing then.
TEST_F(RegistryTest, EmptyValuesReadAsEmpty)
{
    registry_ensure_branch();
    registry_set_program_string(u"LogFile", nullptr, 0);
    registry_set_program_binary(u"gige", nullptr, 0);
    ASSERT_TRUE(registry_store::set(program_branch, u"Offset", {registry_type::dword, {}}) ==
                registry_store::status::ok);

    char16_t path[8];
    std::fill(std::begin(path), std::end(path), u'x');
    std::uint32_t size = sizeof path;
    ASSERT_TRUE(
        registry_get_string(registry_root::current_user, program_branch, u"LogFile", path, size));
    EXPECT_EQ(path[0], u'\0');
    EXPECT_EQ(size, 0u);

    std::uint8_t block[4] = {9, 9, 9, 9};
    size = sizeof block;
    ASSERT_TRUE(registry_get_program_binary(u"gige", block, size));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(block[0], 9);

    std::uint32_t offset = 77;
    EXPECT_FALSE(registry_get_program_dword(u"Offset", offset));
    EXPECT_EQ(offset, 77u);
}

// Catches a direct 4-byte read that rejects a shorter value of another type, copies from an
// empty one, or takes one that does not fit.
TEST_F(RegistryTest, FourByteReadTakesAnyTypeThatFits)
{
    registry_ensure_branch();
    registry_set_program_dword(u"language", 12);
    const std::uint8_t one = 1;
    registry_set_program_binary(u"gige", &one, 1);
    registry_set_program_binary(u"Offset", nullptr, 0);
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    registry_set_program_binary(u"PPI", five, 5);

    std::uint32_t word = 77;
    EXPECT_TRUE(registry_get_program_4_bytes(u"language", word));
    EXPECT_EQ(word, 12u);
    EXPECT_TRUE(registry_get_program_4_bytes(u"gige", word));
    EXPECT_EQ(word, 1u);
    word = 77;
    EXPECT_FALSE(registry_get_program_4_bytes(u"Offset", word));
    EXPECT_FALSE(registry_get_program_4_bytes(u"PPI", word));
    EXPECT_FALSE(registry_get_program_4_bytes(u"Missing", word));
    EXPECT_EQ(word, 77u);
}

// Binary blocks larger than the caller's buffer must fail without writing into it.
TEST_F(RegistryTest, BinaryTooLargeLeavesBufferUnchanged)
{
    registry_ensure_branch();
    const std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    registry_set_program_binary(u"gige", block, sizeof block);
    std::uint8_t small[4] = {9, 9, 9, 9};
    std::uint32_t size = sizeof small;
    EXPECT_FALSE(registry_get_program_binary(u"gige", small, size));
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(size, 4u);
}

} // namespace
