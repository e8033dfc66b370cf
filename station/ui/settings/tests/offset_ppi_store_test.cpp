#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry/registry_store.h"
#include "station/ui/settings/display_settings.h"
#include "station/ui/settings/offset_ppi_store.h"

namespace {

constexpr std::u16string_view branch = u"SOFTWARE\\Korvath Rail\\Trevik7260";

class OffsetPpiStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/offset_ppi_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        store_.bind(&settings_);
    }
    void TearDown() override { std::filesystem::remove_all(home_); }

    void make_branch()
    {
        bool created = false;
        ASSERT_EQ(registry_store::create_key(branch, created), registry_store::status::ok);
    }
    void put_dword(std::u16string_view name, std::uint32_t word)
    {
        registry_value value;
        value.type = registry_type::dword;
        value.data.resize(4);
        std::memcpy(value.data.data(), &word, 4);
        ASSERT_EQ(registry_store::set(branch, name, value), registry_store::status::ok);
    }
    std::optional<registry_value> get(std::u16string_view name)
    {
        registry_value value;
        if (registry_store::query(branch, name, value) != registry_store::status::ok)
            return std::nullopt;
        return value;
    }

    std::string home_;
    display_settings settings_;
    offset_ppi_store store_;
};

// Catches a stored offset and PPI that do not load.
TEST_F(OffsetPpiStoreTest, LoadsStoredValues)
{
    make_branch();
    put_dword(u"Offset", 144);
    put_dword(u"PPI", 32);
    store_.load();
    EXPECT_EQ(settings_.offset(), 144);
    EXPECT_EQ(settings_.ppi(), 32u);
}

// Catches a PPI other than 96 or 32 accepted, or the offset kept when PPI is refused.
TEST_F(OffsetPpiStoreTest, PpiOtherThan96Or32ResetsBoth)
{
    make_branch();
    put_dword(u"Offset", 500);
    put_dword(u"PPI", 48);
    settings_.set_offset(7);
    store_.load();
    EXPECT_EQ(settings_.offset(), 0);
    EXPECT_EQ(settings_.ppi(), 96u);
}

// Catches a PPI loaded while the offset is missing.
TEST_F(OffsetPpiStoreTest, MissingOffsetGivesDefaults)
{
    make_branch();
    put_dword(u"PPI", 32);
    store_.load();
    EXPECT_EQ(settings_.offset(), 0);
    EXPECT_EQ(settings_.ppi(), 96u);
}

// Catches a missing key that leaves earlier values in the record.
TEST_F(OffsetPpiStoreTest, MissingKeyGivesDefaults)
{
    settings_.set_offset(-12);
    settings_.set_ppi(32);
    store_.load();
    EXPECT_EQ(settings_.offset(), 0);
    EXPECT_EQ(settings_.ppi(), 96u);
}

// Catches a negative offset written other than as its 32-bit pattern, or read back wrong.
TEST_F(OffsetPpiStoreTest, NegativeOffsetRoundTrips)
{
    make_branch();
    settings_.set_offset(-48);
    settings_.set_ppi(32);
    store_.save();
    std::optional<registry_value> offset = get(u"Offset");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->type, registry_type::dword);
    EXPECT_EQ(offset->data, (std::vector<std::uint8_t>{0xD0, 0xFF, 0xFF, 0xFF}));
    std::optional<registry_value> ppi = get(u"PPI");
    ASSERT_TRUE(ppi);
    EXPECT_EQ(ppi->data, (std::vector<std::uint8_t>{32, 0, 0, 0}));
    display_settings again;
    offset_ppi_store reader;
    reader.bind(&again);
    reader.load();
    EXPECT_EQ(again.offset(), -48);
    EXPECT_EQ(again.ppi(), 32u);
}

// Catches a save that creates the branch instead of failing silently.
TEST_F(OffsetPpiStoreTest, SaveWithoutKeyWritesNothing)
{
    settings_.set_offset(48);
    store_.save();
    EXPECT_FALSE(std::filesystem::exists(registry_store::key_file(branch)));
}

} // namespace
