#include <string>

#include <gtest/gtest.h>

#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/imagefiles/tests/image_file_checks.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"
#include "station/core/texts/recording_string_source.h"

namespace {

struct name_case
{
    const char* name;
    const char* format;
    std::uint32_t id;
    const char* expected; // null: the format must be refused
};

void PrintTo(const name_case& c, std::ostream* out)
{
    *out << c.name;
}

class ImageFileNameFormatTest : public testing::TestWithParam<name_case>
{
};

// Catches a name format from the texts used as a printf format as it stands (a "%s" or a
// second conversion would read memory that is not there), and names that would escape the
// session folder or collide for every id.
TEST_P(ImageFileNameFormatTest, FormatsOnlySafeNamesWithTheId)
{
    const name_case& c = GetParam();
    std::string name = "unchanged";
    const bool made = image_file_name::format(c.format, c.id, name);
    if (c.expected) {
        ASSERT_TRUE(made);
        EXPECT_EQ(name, c.expected);
    } else {
        EXPECT_FALSE(made);
        EXPECT_EQ(name, "unchanged");
    }
}

const name_case name_cases[] = {
    {"Plain", "image_%u", 5, "image_5"},
    {"ZeroPadded", "%08u", 1234, "00001234"},
    {"LeftAligned", "n%-4ux", 7, "n7   x"},
    {"SignedConversion", "img%d", 5, nullptr},
    {"PercentLiteral", "a%%_%u", 3, "a%_3"},
    {"NonAsciiText", "Bild_%u", 9, "Bild_9"},
    {"LargestId", "%u", 0xFFFFFFFF, "4294967295"},
    {"NoConversion", "image", 5, nullptr},
    {"TwoConversions", "%u_%u", 5, nullptr},
    {"StringConversion", "%s", 5, nullptr},
    {"PointerConversion", "%p", 5, nullptr},
    {"WriteBackConversion", "%n%u", 5, nullptr},
    {"DanglingPercent", "img%", 5, nullptr},
    {"HugeWidth", "%999999u", 5, nullptr},
    {"Separator", "../%u", 5, nullptr},
    {"SubFolder", "a/%u", 5, nullptr},
    {"ControlCharacter", "a\n%u", 5, nullptr},
    {"Empty", "", 5, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Formats, ImageFileNameFormatTest, testing::ValuesIn(name_cases),
                         [](const testing::TestParamInfo<name_case>& info) {
                             return std::string(info.param.name);
                         });

// Catches a bad name format stopping images from being stored, or the fallback naming two
// ids alike.
TEST(ImageFileNameTest, BadFormatFallsBackToBuiltInForm)
{
    EXPECT_EQ(image_file_name::name("%s", 5), "Image_00000005");
    EXPECT_EQ(image_file_name::name("../%u", 6), "Image_00000006");
    EXPECT_EQ(image_file_name::name("", 7), "Image_00000007");
    EXPECT_EQ(image_file_name::name("frame%04u", 7), "frame0007");
}

// Catches a doubled or missing separator, or a missing dot before the extension.
TEST(ImageFileNameJoinTest, JoinsFolderNameAndExtension)
{
    std::filesystem::path path;
    ASSERT_TRUE(image_file_name::join("/data/img/s1", "image_5", "img", path));
    EXPECT_EQ(path, "/data/img/s1/image_5.img");
    ASSERT_TRUE(image_file_name::join("/data/jpg/s1/", "image_5", "jpg", path));
    EXPECT_EQ(path, "/data/jpg/s1/image_5.jpg");
    ASSERT_TRUE(image_file_name::join("", "image_5", "jpg", path));
    EXPECT_EQ(path, "image_5.jpg");
}

// Catches a path cut to fit (it would name another file) instead of being refused, and a
// limit measured in bytes rather than characters.
TEST(ImageFileNameJoinTest, RefusesPathsLongerThanTheLimit)
{
    std::filesystem::path path = "unchanged";
    const std::string folder = "/" + std::string(250, 'f');
    EXPECT_TRUE(image_file_name::join(folder, "abc", "img", path)); // 259 characters
    EXPECT_EQ(path.string().size(), 259u);
    EXPECT_FALSE(image_file_name::join(folder, "abcd", "img", path));
    EXPECT_EQ(path.string().size(), 259u);
    std::string wide_folder = "/";
    for (int k = 0; k < 125; ++k)
        wide_folder += "\xC3\xA4"; // two bytes, one character
    EXPECT_TRUE(image_file_name::join(wide_folder, "image_5", "img", path));
}

// Installs a string source for the length of a test.
class installed_texts
{
  public:
    explicit installed_texts(const string_source* source)
        : previous_(string_source::install(source))
    {
    }
    ~installed_texts() { string_source::install(previous_); }
    installed_texts(const installed_texts&) = delete;
    installed_texts& operator=(const installed_texts&) = delete;

  private:
    const string_source* previous_;
};

// Catches the station's files named other than by string 126 of the installed texts (the
// request path, the display and the converter would then look for different files), and a
// missing or bad text stopping the naming.
TEST(ImageFileNameTest, StationNameComesFromString126)
{
    recording_string_source texts({{126, "Bild_%05u"}});
    {
        installed_texts installed(&texts);
        EXPECT_EQ(image_file_name::name(42), "Bild_00042");
        EXPECT_EQ(texts.requested(), std::vector<std::uint32_t>{126});
        texts.set(126, "%s");
        EXPECT_EQ(image_file_name::name(42), "Image_00000042");
    }
    EXPECT_EQ(image_file_name::name(42), "Image_00000042");
}

// Catches raw and JPEG paths taken from the wrong folders, or from folders other than the
// current session's.
TEST(ImageFileNameTest, PathsLieInTheCurrentSessionFolders)
{
    scratch_folder scratch;
    locked_global<file_system_imp> folders(files::volume_list{{"QSTOR", scratch.path()}},
                                           scratch.path() / "bin" / "Kelvane");
    file_system().open_session(u"run1");
    std::filesystem::path raw;
    std::filesystem::path jpeg;
    ASSERT_TRUE(image_file_name::raw_path(5, raw));
    ASSERT_TRUE(image_file_name::jpeg_path(5, jpeg));
    EXPECT_EQ(raw, file_system().img_dir() / "Image_00000005.img");
    EXPECT_EQ(jpeg, file_system().jpg_dir() / "Image_00000005.jpg");
    EXPECT_EQ(raw.parent_path().filename(), "run1");
    EXPECT_NE(raw.parent_path(), jpeg.parent_path());
}

} // namespace
