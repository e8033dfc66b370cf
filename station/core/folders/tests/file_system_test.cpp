#include <fstream>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"

namespace {

class FileSystemTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() /
               ("kelvane_folders_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        for (const char* vol : {"sys", "d", "e", "f"})
            std::filesystem::create_directories(dir_ / vol);
        std::filesystem::create_directories(dir_ / "e" / "prog");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path vol(const char* name) const { return dir_ / name; }
    std::filesystem::path program() const { return dir_ / "e" / "prog" / "Kelvane"; }

    std::filesystem::path dir_;
};

struct drive_case
{
    const char* label;
    std::vector<std::pair<const char*, const char*>> volumes; // label, folder below dir_
    const char* expected;
};

// Test output names the row, not its bytes.
void PrintTo(const drive_case& row, std::ostream* os)
{
    *os << row.label;
}

class FileSystemDriveTest : public FileSystemTest, public testing::WithParamInterface<drive_case>
{
};

// The data volume must be the first writable one labelled QSTOR in any case, else the
// program's own; its QuorinData tree must exist afterwards.
TEST_P(FileSystemDriveTest, ChoosesTheDataVolume)
{
    files::volume_list volumes;
    for (auto [label, folder] : GetParam().volumes)
        volumes.push_back({label, dir_ / folder});
    file_system_imp folders(volumes, program());
    const auto root = vol(GetParam().expected) / "QuorinData";
    EXPECT_EQ(folders.drive(), vol(GetParam().expected));
    EXPECT_EQ(folders.img_dir(), root / "img");
    EXPECT_EQ(folders.jpg_dir(), root / "jpg");
    EXPECT_EQ(folders.avi_dir(), root / "avi");
    for (const char* kind : {"img", "jpg", "avi"})
        EXPECT_TRUE(std::filesystem::is_directory(root / kind)) << kind;
}

const drive_case drive_cases[] = {
    {"TwoLabelled", {{"", "sys"}, {"qstor", "d"}, {"", "e"}, {"QSTOR", "f"}}, "d"},
    {"NoneLabelled", {{"", "sys"}, {"DATA", "d"}, {"", "e"}}, "e"},
    {"MixedCase", {{"", "e"}, {"QStor", "f"}}, "f"},
    {"LabelPrefixOnly", {{"", "e"}, {"QSTOR2", "d"}, {"QSTO", "f"}}, "e"},
    {"LabelledButMissing", {{"", "e"}, {"QSTOR", "gone"}, {"QSTOR", "f"}}, "f"},
};

INSTANTIATE_TEST_SUITE_P(Volumes, FileSystemDriveTest, testing::ValuesIn(drive_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// The program paths must come from the program's folder.
TEST_F(FileSystemTest, ProgramPaths)
{
    file_system_imp folders({{"", vol("e")}}, program());
    EXPECT_EQ(folders.program_dir(), dir_ / "e" / "prog");
    EXPECT_EQ(folders.dcf_dir(), dir_ / "e" / "prog" / "DCF");
    EXPECT_EQ(folders.config_path(), dir_ / "e" / "prog" / "Kelvane.xml");
}

// A folder that cannot be made must not stop the others or make anything fail loudly.
TEST_F(FileSystemTest, FolderThatCannotBeMade)
{
    std::ofstream(vol("d") / "QuorinData").put('x');
    file_system_imp folders({{"QSTOR", vol("d")}}, program());
    EXPECT_EQ(folders.img_dir(), vol("d") / "QuorinData" / "img");
    EXPECT_FALSE(std::filesystem::exists(folders.img_dir()));
    folders.open_session(u"S1");
    EXPECT_EQ(folders.img_dir(), vol("d") / "QuorinData" / "img" / "S1");
}

struct session_case
{
    const char* label;
    std::u16string name;
    const char* folder;
};

// Test output names the row, not its bytes.
void PrintTo(const session_case& row, std::ostream* os)
{
    *os << row.label;
}

class FileSystemSessionTest : public FileSystemTest,
                              public testing::WithParamInterface<session_case>
{
};

// A session name from the host must become one folder right below each base folder.
TEST_P(FileSystemSessionTest, OpensOneFolderBelowEachBase)
{
    file_system_imp folders({{"QSTOR", vol("d")}}, program());
    folders.open_session(GetParam().name);
    const auto root = vol("d") / "QuorinData";
    for (auto [kind, path] : {std::pair{"img", folders.img_dir()},
                              {"jpg", folders.jpg_dir()},
                              {"avi", folders.avi_dir()}}) {
        EXPECT_EQ(path, root / kind / GetParam().folder);
        EXPECT_TRUE(std::filesystem::is_directory(path));
    }
    // Nothing may have been made outside the data tree.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(vol("d")), {}), 1);
}

const session_case session_cases[] = {
    {"Plain", u"20261217_0905", "20261217_0905"},
    {"ParentEscape", u"../../etc", ".._.._etc"},
    {"JustParent", u"..", "default"},
    {"JustDot", u".", "default"},
    {"Empty", u"", "default"},
    {"Separators", u"a/b\\c", "a_b_c"},
    {"ControlAndNul", std::u16string(u"a\n\0b", 4), "a__b"},
    {"WhollyUnsafe", u"///", "default"},
};

INSTANTIATE_TEST_SUITE_P(Names, FileSystemSessionTest, testing::ValuesIn(session_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Before any session the current folders are the bases; a second session replaces the first
// instead of nesting inside it.
TEST_F(FileSystemTest, SessionsReplaceAndNeverNest)
{
    file_system_imp folders({{"QSTOR", vol("d")}}, program());
    const auto img = vol("d") / "QuorinData" / "img";
    EXPECT_EQ(folders.img_dir(), img);
    folders.open_session(u"A");
    folders.open_session(u"B");
    EXPECT_EQ(folders.img_dir(), img / "B");
    folders.end_session();
    EXPECT_EQ(folders.img_dir(), img / "B");
}

// A name too long for the path buffers must be cut to fit, never refused.
TEST_F(FileSystemTest, OverlongNameStillOpensANewSession)
{
    file_system_imp folders({{"QSTOR", vol("d")}}, program());
    folders.open_session(u"old");
    folders.open_session(std::u16string(400, u'n'));
    EXPECT_EQ(folders.img_dir().parent_path(), vol("d") / "QuorinData" / "img");
    EXPECT_NE(folders.img_dir().filename(), "old");
    EXPECT_TRUE(std::filesystem::is_directory(folders.img_dir()));
}

// Paths handed out by the facade must stay what they were when a later session opens, and
// concurrent callers must see whole paths only.
TEST_F(FileSystemTest, FacadeReturnsCopiesUnderTheLock)
{
    locked_global<file_system_imp> global(files::volume_list{{"QSTOR", vol("d")}}, program());
    file_system fs;
    fs.open_session(u"first");
    const auto held = fs.img_dir();
    std::thread opener([] {
        for (int i = 0; i < 100; ++i)
            file_system().open_session(i % 2 ? u"one" : u"two");
    });
    const auto img = vol("d") / "QuorinData" / "img";
    for (int i = 0; i < 100; ++i) {
        const auto seen = fs.img_dir();
        EXPECT_TRUE(seen == img / "one" || seen == img / "two" || seen == img / "first") << seen;
    }
    opener.join();
    EXPECT_EQ(held, img / "first");
}

// Without a process-wide instance the facade must answer empty, not crash.
TEST(FileSystemFacadeTest, NoGlobalGivesEmptyPaths)
{
    file_system fs;
    fs.open_session(u"x");
    EXPECT_TRUE(fs.img_dir().empty());
    EXPECT_TRUE(fs.config_path().empty());
}

} // namespace
