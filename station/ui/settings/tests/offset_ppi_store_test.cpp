#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/registry_store.h"
#include "platform/registry/tests/registry_sandbox.h"
#include "station/ui/settings/display_settings.h"
#include "station/ui/settings/offset_ppi_store.h"

namespace {

class OffsetPpiStoreTest : public ::testing::Test
{
  protected:
    void SetUp() override { store_.bind(&settings_); }

    static void make_branch()
    {
        bool created = false;
        ASSERT_EQ(registry_store::create_key(registry_sandbox::branch, created),
                  registry_store::status::ok);
    }

    registry_sandbox registry_{false};
    display_settings settings_;
    offset_ppi_store store_;
};

struct load_case
{
    const char* name;
    bool branch;
    std::optional<std::uint32_t> stored_offset;
    std::optional<std::uint32_t> stored_ppi;
    // What the record holds before the load.
    std::int32_t offset_before;
    std::uint32_t ppi_before;
    std::int32_t offset;
    std::uint32_t ppi;
};

void PrintTo(const load_case& c, std::ostream* os)
{
    *os << c.name;
}

class OffsetPpiLoadTest : public OffsetPpiStoreTest, public ::testing::WithParamInterface<load_case>
{
};

// Catches a stored offset and PPI that do not load; a PPI other than 96 or 32 accepted, or the
// offset kept when the PPI is refused; a PPI loaded while the offset is missing; a missing key
// that leaves earlier values in the record.
TEST_P(OffsetPpiLoadTest, LoadsValidPairOrDefaults)
{
    if (GetParam().branch)
        make_branch();
    if (GetParam().stored_offset)
        registry_sandbox::put_dword(u"Offset", *GetParam().stored_offset);
    if (GetParam().stored_ppi)
        registry_sandbox::put_dword(u"PPI", *GetParam().stored_ppi);
    settings_.set_offset(GetParam().offset_before);
    settings_.set_ppi(GetParam().ppi_before);
    store_.load();
    EXPECT_EQ(settings_.offset(), GetParam().offset);
    EXPECT_EQ(settings_.ppi(), GetParam().ppi);
}

const load_case load_cases[] = {
    {"LoadsStoredValues", true, 144, 32, 0, 96, 144, 32},
    {"PpiOtherThan96Or32ResetsBoth", true, 500, 48, 7, 96, 0, 96},
    {"MissingOffsetGivesDefaults", true, std::nullopt, 32, 0, 96, 0, 96},
    {"MissingKeyGivesDefaults", false, std::nullopt, std::nullopt, -12, 32, 0, 96},
};

INSTANTIATE_TEST_SUITE_P(Cases, OffsetPpiLoadTest, ::testing::ValuesIn(load_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A value stored with no bytes (an empty "Offset") must count as missing; reading its null data
// pointer aborted the sanitizer builds.
TEST_F(OffsetPpiStoreTest, EmptyOffsetCountsAsMissing)
{
    make_branch();
    registry_sandbox::put(u"Offset", registry_type::dword, {});
    registry_sandbox::put_dword(u"PPI", 32);
    settings_.set_offset(12);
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
    std::optional<registry_value> offset = registry_sandbox::get(u"Offset");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->type, registry_type::dword);
    EXPECT_EQ(offset->data, (std::vector<std::uint8_t>{0xD0, 0xFF, 0xFF, 0xFF}));
    std::optional<registry_value> ppi = registry_sandbox::get(u"PPI");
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
    EXPECT_FALSE(registry_sandbox::branch_exists());
}

} // namespace
