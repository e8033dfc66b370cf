#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/os/tests/unprivileged_child.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/globals/locked_global.h"
#include "station/core/log/log_clock.h"
#include "station/core/log/system_logger_imp.h"

namespace {

class FileSystemTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        folder_.emplace("kelvane_folders");
        dir_ = folder_->path();
        for (const char* vol : {"sys", "d", "e", "f"})
            std::filesystem::create_directories(dir_ / vol);
        std::filesystem::create_directories(dir_ / "e" / "prog");
    }
    void TearDown() override { folder_.reset(); }

    std::filesystem::path vol(const char* name) const { return dir_ / name; }
    std::filesystem::path program() const { return dir_ / "e" / "prog" / "Kelvane"; }

    std::optional<scoped_test_folder> folder_;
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

// Everything in the files below folder, one after the other.
std::string read_all_files(const std::filesystem::path& folder)
{
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != text.npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

struct unusable_case
{
    const char* label;
    bool writable;
};

void PrintTo(const unusable_case& row, std::ostream* os)
{
    *os << row.label;
}

class FileSystemUnusableTest : public FileSystemTest,
                               public testing::WithParamInterface<unusable_case>
{
};

// Catches data folders that fail silently when no volume is labelled QSTOR and the program's
// own cannot be written: the session log and standard error must say so once, with the folder
// tried, and the paths must stay there (an empty path would put files in the working folder).
// A writable volume says nothing. Runs as the user nobody when the suite runs as root, since
// root may write anywhere.
TEST_P(FileSystemUnusableTest, UnwritableProgramVolumeIsReportedOnce)
{
    const auto volume = vol("e");
    const auto shared = dir_ / "shared";
    std::filesystem::create_directories(shared / "log");
    std::filesystem::create_directories(shared / "config");
    for (const auto& folder : {shared, shared / "log", shared / "config"})
        std::filesystem::permissions(folder, std::filesystem::perms::all);
    std::filesystem::permissions(volume, GetParam().writable ? std::filesystem::perms::all
                                                             : std::filesystem::perms(0555));
    const auto program_file = program();
    const int result = os_test::run_unprivileged([&] {
        const auto errors = shared / "stderr.txt";
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::dup2(fd, 2) < 0)
            return 10;
        ::setenv("XDG_CONFIG_HOME", (shared / "config").c_str(), 1);
        {
            locked_global<system_logger_imp> log((shared / "log").string() + "/",
                                                 log_clock::local());
            file_system_imp folders({{"", volume}, {"DATA", vol("d")}}, program_file);
            if (folders.img_dir() != volume / "QuorinData" / "img")
                return 11;
            if (std::ofstream(folders.img_dir() / "1.img").good() != GetParam().writable)
                return 12;
            folders.open_session(u"S1");
        }
        std::fflush(stderr);
        const std::string tried = (volume / "QuorinData").string();
        const std::size_t expected = GetParam().writable ? 0 : 1;
        if (count_of(read_all_files(shared / "log"), tried) != expected)
            return 13;
        std::ifstream in(errors, std::ios::binary);
        std::ostringstream err;
        err << in.rdbuf();
        if (count_of(err.str(), "kelvane: No usable data folder: " + tried) != expected)
            return 14;
        return 0;
    });
    std::filesystem::permissions(volume, std::filesystem::perms::all);
    EXPECT_EQ(result, 0);
}

const unusable_case unusable_cases[] = {
    {"ReadOnlyProgramVolume", false},
    {"WritableProgramVolume", true},
};

INSTANTIATE_TEST_SUITE_P(Volumes, FileSystemUnusableTest, testing::ValuesIn(unusable_cases),
                         [](const auto& info) { return std::string(info.param.label); });

struct session_case
{
    const char* label;
    std::u16string name;
    std::string folder;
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
    {"DotThenLoneSurrogate", u".\xD803", "default"},
    {"DotsThenLoneSurrogate", u"..\xD800", "default"},
    {"WholeHostName", std::u16string(128, u'n') + u"1", std::string(128, 'n') + "1"},
};

INSTANTIATE_TEST_SUITE_P(Names, FileSystemSessionTest, testing::ValuesIn(session_cases),
                         [](const auto& info) { return std::string(info.param.label); });

struct two_names_case
{
    const char* label;
    std::u16string first;
    std::u16string second;
    std::string first_folder;
    std::string second_folder;
};

// Test output names the row, not its bytes.
void PrintTo(const two_names_case& row, std::ostream* os)
{
    *os << row.label;
}

class FileSystemTwoNamesTest : public FileSystemTest,
                               public testing::WithParamInterface<two_names_case>
{
  protected:
    // Opens the name and checks that every current folder is that folder right below its base.
    void open_and_expect(file_system_imp& folders, std::u16string_view name,
                         const std::string& folder) const
    {
        folders.open_session(name);
        const auto root = vol("d") / "QuorinData";
        for (auto [kind, path] : {std::pair{"img", folders.img_dir()},
                                  {"jpg", folders.jpg_dir()},
                                  {"avi", folders.avi_dir()}}) {
            EXPECT_EQ(path, root / kind / folder) << kind;
            EXPECT_TRUE(std::filesystem::is_directory(path)) << kind;
        }
    }
};

// Catches two different session names that share a folder (the second session's requests
// then fail because the first one's files exist) and a name sent again that loses its folder,
// within one run and in the next run (after a stop or a kill), where only what is on the
// volume tells whose a folder is.
TEST_P(FileSystemTwoNamesTest, DifferentNamesNeverShareAFolder)
{
    const two_names_case& row = GetParam();
    {
        file_system_imp folders({{"QSTOR", vol("d")}}, program());
        open_and_expect(folders, row.first, row.first_folder);
        std::ofstream(folders.img_dir() / "Image_00000001.img").put('1');
        open_and_expect(folders, row.second, row.second_folder);
        if (row.first_folder != row.second_folder) {
            EXPECT_FALSE(std::filesystem::exists(folders.img_dir() / "Image_00000001.img"));
        }
        open_and_expect(folders, row.first, row.first_folder);
    }
    file_system_imp next_run({{"QSTOR", vol("d")}}, program());
    open_and_expect(next_run, row.second, row.second_folder);
    open_and_expect(next_run, row.first, row.first_folder);
    // No folder was made but the sessions' own.
    const std::size_t made = row.first_folder == row.second_folder ? 1 : 2;
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(vol("d") / "QuorinData" / "img"), {}),
        static_cast<std::ptrdiff_t>(made));
}

const std::u16string long_name(110, u'n');

const two_names_case two_names_cases[] = {
    {"LongNamesDifferingInTheLastUnit", long_name + u"1", long_name + u"2",
     std::string(110, 'n') + "1", std::string(110, 'n') + "2"},
    {"SlashThenUnderscore", u"x/y", u"x_y", "x_y", "x_y_2"},
    {"UnderscoreThenSlash", u"x_y", u"x/y", "x_y", "x_y_2"},
    {"DotsWithLoneSurrogates", u".\xD803", u"..\xD800", "default", "default_2"},
    {"EmptyThenUnsafe", u"", u"///", "default", "default_2"},
    {"EmptyThenDefault", u"", u"default", "default", "default_2"},
    {"SameNameTwice", u"20261217_0905", u"20261217_0905", "20261217_0905", "20261217_0905"},
    {"SameUnsafeNameTwice", u"x/y", u"x/y", "x_y", "x_y"},
    {"EmptyTwice", u"", u"", "default", "default"},
    {"NumberedFormTakenByItsOwnName", u"x_y_2", u"x/y", "x_y_2", "x_y"},
};

INSTANTIATE_TEST_SUITE_P(Names, FileSystemTwoNamesTest, testing::ValuesIn(two_names_cases),
                         [](const auto& info) { return std::string(info.param.label); });

// Catches a folder left by an earlier station (no marker of whose it is) that is given to a
// name that only cleans to it, and an entry that is not a folder being taken for a session's.
TEST_F(FileSystemTest, FolderWithoutMarkerBelongsToTheNameItSpells)
{
    const auto img = vol("d") / "QuorinData" / "img";
    std::filesystem::create_directories(img / "x_y");
    std::ofstream(img / "x_y" / "Image_00000001.img").put('1');
    std::ofstream(img / "a_b").put('f');
    file_system_imp folders({{"QSTOR", vol("d")}}, program());
    folders.open_session(u"x/y");
    EXPECT_EQ(folders.img_dir(), img / "x_y_2");
    folders.open_session(u"x_y");
    EXPECT_EQ(folders.img_dir(), img / "x_y");
    EXPECT_TRUE(std::filesystem::exists(img / "x_y" / "Image_00000001.img"));
    folders.open_session(u"a_b");
    EXPECT_EQ(folders.img_dir(), img / "a_b_2");
    EXPECT_TRUE(std::filesystem::is_directory(folders.img_dir()));
}

// Catches a session moved to a folder of its own without the session log saying where its
// files went.
TEST_F(FileSystemTest, SessionLogNamesTheFolderOfItsOwn)
{
    std::filesystem::create_directories(dir_ / "log");
    std::filesystem::create_directories(dir_ / "config");
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    {
        locked_global<system_logger_imp> log((dir_ / "log").string() + "/", log_clock::local());
        file_system_imp folders({{"QSTOR", vol("d")}}, program());
        folders.open_session(u"x_y");
        folders.open_session(u"x/y");
        folders.open_session(u"x/y");
    }
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string log = read_all_files(dir_ / "log");
    EXPECT_EQ(count_of(log, "x_y_2"), 1u) << log;
    EXPECT_EQ(count_of(log, "Session folder x_y "), 1u) << log;
}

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
