/*
 * Checks how registry_store maps keys to files, which status it reports and what survives between
 * calls. The fixture points the environment at the test's own folder, and since the store reads
 * the file anew each time, a query after a set shows what really reached the disk. Tests that
 * store values call create_key first, because set refuses a missing key.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/registry/registry_store.h"

namespace {

constexpr std::u16string_view branch = u"SOFTWARE\\Korvath Rail\\Trevik7260";

class RegistryStoreTest : public testing::Test
{
  protected:
    // The variable belongs to the whole process, so it is set before each test body and dropped
    // again after it.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // Lays the number out lowest byte first, whatever the host's byte order: 300 (0x12C) becomes
    // 2C 01 00 00.
    static registry_value dword(std::uint32_t v)
    {
        return {
            registry_type::dword,
            {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}};
    }

    scoped_test_folder folder_{"kelvane_regstore"};
    // Must stay declared after folder_: members are initialised in declaration order, and this one
    // takes its path from there.
    const std::filesystem::path home_ = folder_.path();
};

// The branch must land in the documented file below the configuration folder of the moment.
TEST_F(RegistryStoreTest, MapsTheBranchBelowTheConfigFolder)
{
    EXPECT_EQ(registry_store::key_file(branch), home_ / "Korvath Rail" / "Trevik7260.conf");
    // A ".." component could climb out of the configuration folder, so the whole path is refused.
    EXPECT_TRUE(registry_store::key_file(u"SOFTWARE\\..\\x").empty());
    // The doubled backslash leaves an empty component between a and b.
    EXPECT_TRUE(registry_store::key_file(u"SOFTWARE\\a\\\\b").empty());
    // Once the leading "SOFTWARE" is dropped, nothing is left to name a file.
    EXPECT_TRUE(registry_store::key_file(u"SOFTWARE").empty());
}

// Writes to a missing key must fail and leave no file behind.
TEST_F(RegistryStoreTest, SetNeverCreatesTheKey)
{
    EXPECT_EQ(registry_store::set(branch, u"PPI", dword(32)), registry_store::status::no_key);
    EXPECT_FALSE(std::filesystem::exists(registry_store::key_file(branch)));
    registry_value out;
    // A missing key has its own status, distinct from no_value for a key that lacks the value.
    EXPECT_EQ(registry_store::query(branch, u"PPI", out), registry_store::status::no_key);
}

// Values must keep type and bytes across calls, under any case of their name.
TEST_F(RegistryStoreTest, KeepsTypedValuesCaseInsensitively)
{
    bool created = false;
    ASSERT_EQ(registry_store::create_key(branch, created), registry_store::status::ok);
    EXPECT_TRUE(created);
    ASSERT_EQ(registry_store::set(branch, u"VideoCreate", dword(1)), registry_store::status::ok);
    // The same name in other case must overwrite the first value, not add a second: the query
    // below expects 7, not 1.
    ASSERT_EQ(registry_store::set(branch, u"VIDEOCREATE", dword(7)), registry_store::status::ok);
    // Zero bytes inside and at the end, and one above 0x7F, show that the data is neither cut at a
    // zero nor converted as text.
    const registry_value text{registry_type::sz, {'a', 0, 0xD8, 0x3D, 0, 0}};
    ASSERT_EQ(registry_store::set(branch, u"LogFile", text), registry_store::status::ok);
    registry_value out;
    ASSERT_EQ(registry_store::query(branch, u"videocreate", out), registry_store::status::ok);
    EXPECT_EQ(out.type, registry_type::dword);
    EXPECT_EQ(out.data, dword(7).data);
    ASSERT_EQ(registry_store::query(branch, u"logfile", out), registry_store::status::ok);
    EXPECT_EQ(out.type, registry_type::sz);
    EXPECT_EQ(out.data, text.data);
    EXPECT_EQ(registry_store::query(branch, u"Missing", out), registry_store::status::no_value);
    // created is still true from the first call, so a false afterwards proves that this call wrote
    // it.
    registry_store::create_key(branch, created);
    EXPECT_FALSE(created);
    // Creating an existing key again must leave its values in place.
    EXPECT_EQ(registry_store::query(branch, u"VideoCreate", out), registry_store::status::ok);
}

// A damaged line must cost only its own value, and removal must persist.
TEST_F(RegistryStoreTest, SkipsDamagedLinesAndRemoves)
{
    bool created = false;
    registry_store::create_key(branch, created);
    ASSERT_EQ(registry_store::set(branch, u"Offset", dword(5)), registry_store::status::ok);
    // Writes past the store, straight into its file: one line with a type and a name but unusable
    // data, one with no structure at all. The temporary stream closes at the end of the statement,
    // so both lines are on disk before the query.
    std::ofstream(registry_store::key_file(branch), std::ios::app)
        << "dword\tBroken\tzz\nnonsense\n";
    registry_value out;
    EXPECT_EQ(registry_store::query(branch, u"Broken", out), registry_store::status::no_value);
    // Removal must work with the damaged lines still in the file, and under another case of the
    // name.
    EXPECT_EQ(registry_store::remove(branch, u"OFFSET"), registry_store::status::ok);
    EXPECT_EQ(registry_store::query(branch, u"Offset", out), registry_store::status::no_value);
    EXPECT_EQ(registry_store::remove(branch, u"Offset"), registry_store::status::no_value);
}

// Names that would break the file's lines are refused rather than written.
TEST_F(RegistryStoreTest, RefusesNamesWithLineBreaks)
{
    // The key is created first so that a missing key cannot be the reason for the refusal.
    bool created = false;
    registry_store::create_key(branch, created);
    EXPECT_EQ(registry_store::set(branch, u"a\nb", dword(1)), registry_store::status::failed);
}

// Concurrent writers of one key must not lose each other's values.
TEST_F(RegistryStoreTest, ConcurrentWritersLoseNothing)
{
    bool created = false;
    registry_store::create_key(branch, created);
    std::vector<std::thread> writers;
    // Four threads store ten values each, 40 distinct names from v0_0 to v3_9. Every write
    // replaces the whole file, so two unserialised writers starting from the same contents would
    // drop one of the values.
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < 10; ++i) {
                const std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
                // The names are plain ASCII, so widening them char by char gives valid UTF-16. The
                // result is not checked here; a lost write shows up in the queries below.
                registry_store::set(branch, std::u16string(name.begin(), name.end()), dword(i));
            }
        });
    // All writers must have finished before the first query, or a value not yet written would
    // count as lost.
    for (auto& w : writers)
        w.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 10; ++i) {
            const std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
            registry_value out;
            EXPECT_EQ(registry_store::query(branch, std::u16string(name.begin(), name.end()), out),
                      registry_store::status::ok)
                << name;
        }
}

} // namespace
