#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"
#include "platform/registry/registry_store.h"
#include "platform/ui/dialog_base.h"
#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "station/acquisition/controllers/tests/controller_fixture.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/ui/app/CKelvaneApp.h"
#include "station/ui/app/instance_lock.h"
#include "station/ui/app/startup_texts.h"
#include "station/ui/language/builtin_english.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/maindlg/CKelvaneDlg.h"

// Fontconfig keeps caches for the life of the process, which LeakSanitizer reports at exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr std::u16string_view branch = u"SOFTWARE\\Korvath Rail\\Trevik7260";

// The whole start-up in this process, over the station's world of the controller tests: the
// instance lock in a private runtime folder, the configuration file beside the "program" of
// the data folders, boxes and modal runs answered by the test.
class StartupTest : public controller_fixture
{
  protected:
    void SetUp() override
    {
        controller_fixture::SetUp();
        std::filesystem::create_directories(dir_ / "runtime");
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
        ::setenv("KELVANE_VOLUMES", ("QSTOR=" + (dir_ / "volume").string()).c_str(), 1);
        ::unsetenv("KELVANE_CAMERAS");
        message_box::set_responder([this](const message_box_request& request) {
            boxes_.push_back(request.text.toStdString());
            return (request.style & 0xF) == 0 ? int(IDOK) : int(IDCANCEL);
        });
    }
    void TearDown() override
    {
        dialog_base::set_modal_responder({});
        message_box::set_responder({});
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("KELVANE_VOLUMES");
        ::unsetenv("KELVANE_CAMERAS");
        controller_fixture::TearDown();
    }
    void write_config(const std::string& text)
    {
        std::ofstream(file_system().config_path()) << text;
    }
    int run(std::vector<const char*> args = {})
    {
        args.insert(args.begin(), "Kelvane");
        CKelvaneApp app;
        EXPECT_FALSE(app.InitInstance(static_cast<int>(args.size()), args.data()));
        return app.exit_code();
    }
    static bool stored(std::u16string_view name)
    {
        registry_value value;
        return registry_store::query(branch, name, value) == registry_store::status::ok;
    }

    std::vector<std::string> boxes_;
};

// Catches a start-up that runs the main dialog's initialisation before the image geometry is
// read, or reads the geometry before the dialog's constructor (which must not depend on it);
// and a close that does not end in exit code 0 with the system stopped.
TEST_F(StartupTest, GeometryIsReadBetweenTheConstructorAndTheInitialisation)
{
    write_config("<Kelvane><Encoder><PPI>48</PPI><ImageInches>12</ImageInches>"
                 "<Standard>false</Standard><ResReductionFactor>2</ResReductionFactor>"
                 "</Encoder></Kelvane>");
    std::uint32_t ppi_in_selector = 0;
    std::uint32_t ppi_in_dialog = 0;
    bool started_in_dialog = false;
    bool stopped_after_close = false;
    dialog_base::set_modal_responder([&](dialog_base& d) {
        if (d.template_id() == 140) {
            ppi_in_selector = encoder_settings::global().ppi();
            d.route_command(1087);
            return int(IDOK);
        }
        auto& main = dynamic_cast<CKelvaneDlg&>(d);
        ppi_in_dialog = encoder_settings::global().ppi();
        started_in_dialog = main.started();
        main.route_command(CKelvaneDlg::close_button_id);
        stopped_after_close = main.stopped() && !main.started();
        return int(IDCANCEL);
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ppi_in_selector, 96u);
    EXPECT_EQ(ppi_in_dialog, 48u);
    EXPECT_TRUE(started_in_dialog);
    EXPECT_TRUE(stopped_after_close);
    EXPECT_EQ(encoder_settings::global().image_inches(), 12u);
    EXPECT_FALSE(encoder_settings::global().standard());
    EXPECT_EQ(encoder_settings::global().res_reduction_factor(), 2u);
    // The choice made in the selector is kept.
    EXPECT_TRUE(stored(u"gige"));
    EXPECT_TRUE(stored(u"language"));
}

struct geometry_case
{
    const char* name;
    const char* xml; // null: no file
    std::uint32_t ppi;
    std::uint32_t inches;
    bool standard;
    std::uint32_t factor;
    const char* refusal; // null: the geometry is taken without a word
};

class GeometryTest : public StartupTest, public ::testing::WithParamInterface<geometry_case>
{
};

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Catches geometry taken from a section other than Encoder, defaults other than 96/24/true/1
// for a missing section or file, fields read into each other's places, and a geometry that
// would exhaust memory taken as it stands, or refused without one message (in the session log
// and on standard error) that names the value and the defaults used instead.
TEST_P(GeometryTest, ReadFromTheEncoderSection)
{
    const geometry_case& c = GetParam();
    start_session_log();
    encoder_settings::global().assign(64, 30, false, 2);
    if (c.xml)
        write_config(c.xml);
    testing::internal::CaptureStderr();
    CKelvaneApp::read_image_geometry(file_system().config_path());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(encoder_settings::global().ppi(), c.ppi);
    EXPECT_EQ(encoder_settings::global().image_inches(), c.inches);
    EXPECT_EQ(encoder_settings::global().standard(), c.standard);
    EXPECT_EQ(encoder_settings::global().res_reduction_factor(), c.factor);

    const std::string log = session_log_text();
    if (!c.refusal) {
        EXPECT_EQ(count_of(log, "Image geometry"), 0u) << log;
        EXPECT_EQ(errors, "");
        return;
    }
    const std::string text = "Image geometry of " + file_system().config_path().string() +
                             " refused: " + c.refusal +
                             "; the defaults PPI 96, ImageInches 24 and ResReductionFactor 1 "
                             "are used";
    EXPECT_EQ(count_of(log, "Error: " + text + "\r\n"), 1u) << log;
    EXPECT_EQ(count_of(log, "Image geometry"), 1u) << log;
    EXPECT_EQ(errors, "kelvane: " + text + "\n");
}

std::string encoder(const char* ppi, const char* inches, const char* factor)
{
    return std::string("<Kelvane><Encoder><PPI>") + ppi + "</PPI><ImageInches>" + inches +
           "</ImageInches><Standard>F</Standard><ResReductionFactor>" + factor +
           "</ResReductionFactor></Encoder></Kelvane>";
}

const std::string tallest = encoder("96", "48", "1");
const std::string hundred_thousand_inches = encoder("96", "100000", "1");
const std::string zero_factor = encoder("96", "24", "0");
const std::string more_lines_than_the_rings_hold = encoder("384", "24", "1");
const std::string factor_above_eight = encoder("864", "24", "9");

INSTANTIATE_TEST_SUITE_P(
    Files, GeometryTest,
    ::testing::ValuesIn(std::vector<geometry_case>{
        {"NoFile", nullptr, 96, 24, true, 1, nullptr},
        {"NoEncoderSection",
         "<Kelvane><Video><Enable>true</Enable></Video><Camera><ExposureTime>20</ExposureTime>"
         "</Camera></Kelvane>",
         96, 24, true, 1, nullptr},
        {"EncoderSection",
         "<Kelvane><Encoder><PPI>32</PPI><ImageInches>16</ImageInches><Standard>F</Standard>"
         "<ResReductionFactor>1</ResReductionFactor></Encoder></Kelvane>",
         32, 16, false, 1, nullptr},
        {"TallestImage", tallest.c_str(), 96, 48, false, 1, nullptr},
        {"HundredThousandInches", hundred_thousand_inches.c_str(), 96, 24, false, 1,
         "ImageInches 100000 is more than 48 (an image of 9600000 lines)"},
        {"ZeroFactor", zero_factor.c_str(), 96, 24, false, 1,
         "ResReductionFactor 0 is outside 1 to 8"},
        {"MoreLinesThanTheRingsHold", more_lines_than_the_rings_hold.c_str(), 96, 24, false, 1,
         "PPI 384 with ResReductionFactor 1 gives 384 lines per inch, outside 16 to 96"},
        {"FactorAboveEight", factor_above_eight.c_str(), 96, 24, false, 1,
         "ResReductionFactor 9 is outside 1 to 8"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Catches a second instance that goes on starting (and would reset the board the first one
// uses), a lock message in the language of the last run, and an exit code of 0.
TEST_F(StartupTest, SecondInstanceShowsTheEnglishTextAndEndsWithOne)
{
    instance_lock first;
    ASSERT_TRUE(first.acquire());
    // The last run's language is in use: the text must still be English.
    dialog_texts::use_catalogue(dialog_texts::load_catalogue("Kelvane-de-de.json"));
    bool dialog_ran = false;
    dialog_base::set_modal_responder([&](dialog_base&) {
        dialog_ran = true;
        return int(IDCANCEL);
    });
    EXPECT_EQ(run(), 1);
    dialog_texts::use_catalogue(nullptr);
    EXPECT_FALSE(dialog_ran);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], builtin_english::strings().at(131));
    EXPECT_TRUE(first.held());
    EXPECT_FALSE(stored(u"language"));
}

// Catches a cancelled selector that starts the system anyway, ends with 0, or stores the
// choices it showed.
TEST_F(StartupTest, CancelInTheSelectorEndsWithOneAndStoresNothing)
{
    int main_runs = 0;
    dialog_base::set_modal_responder([&](dialog_base& d) {
        if (d.template_id() != 140)
            ++main_runs;
        // The selector's Cancel button.
        d.route_command(IDCANCEL);
        return int(IDCANCEL);
    });
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(main_runs, 0);
    EXPECT_FALSE(stored(u"language"));
    EXPECT_FALSE(stored(u"gige"));
    // The lock went with the run: the next start is not refused.
    instance_lock next;
    EXPECT_TRUE(next.acquire());
}

// Catches a selector whose modal run fails being shown again without end.
TEST_F(StartupTest, SelectorThatCannotRunEndsWithOne)
{
    int selector_runs = 0;
    dialog_base::set_modal_responder([&](dialog_base& d) {
        if (d.template_id() == 140)
            ++selector_runs;
        return -1;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(selector_runs, 1);
    EXPECT_NE(err.find("selector"), std::string::npos) << err;
}

// Catches KELVANE_CAMERAS answering the selector differently from its buttons: the choice is
// stored as a click stores it, and the selector's own loop never runs.
TEST_F(StartupTest, CamerasFromTheEnvironmentAnswerTheSelector)
{
    ::setenv("KELVANE_CAMERAS", "grabber", 1);
    bool selector_shown = false;
    bool gige = true;
    dialog_base::set_modal_responder([&](dialog_base& d) {
        if (d.template_id() == 140) {
            selector_shown = true;
            return int(IDCANCEL);
        }
        auto& main = dynamic_cast<CKelvaneDlg&>(d);
        gige = main.is_gige();
        main.route_command(CKelvaneDlg::close_button_id);
        return int(IDCANCEL);
    });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(selector_shown);
    EXPECT_FALSE(gige);
    registry_value value;
    ASSERT_EQ(registry_store::query(branch, u"gige", value), registry_store::status::ok);
    EXPECT_EQ(value.type, registry_type::binary);
    EXPECT_EQ(value.data, std::vector<std::uint8_t>{0});
    // The frame-grabber start runs the serial check; without ports it fails and the operator's
    // Cancel lets the start go on.
    EXPECT_FALSE(boxes_.empty());
}

struct words_case
{
    const char* name;
    std::vector<const char*> args;
    bool fastquit;
};

class StartupWordsTest : public StartupTest, public ::testing::WithParamInterface<words_case>
{
};

// Catches fastquit not reaching the dialog (which hands it to the converter at system start).
TEST_P(StartupWordsTest, FastquitReachesTheDialog)
{
    bool fastquit = !GetParam().fastquit;
    dialog_base::set_modal_responder([&](dialog_base& d) {
        if (d.template_id() == 140) {
            d.route_command(1087);
            return int(IDOK);
        }
        auto& main = dynamic_cast<CKelvaneDlg&>(d);
        fastquit = main.fastquit();
        main.route_command(CKelvaneDlg::close_button_id);
        return int(IDCANCEL);
    });
    EXPECT_EQ(run(GetParam().args), 0);
    EXPECT_EQ(fastquit, GetParam().fastquit);
}

INSTANTIATE_TEST_SUITE_P(Lines, StartupWordsTest,
                         ::testing::ValuesIn(std::vector<words_case>{
                             {"Absent", {}, false},
                             {"Given", {"-FastQuit"}, true},
                             {"WithOthers", {"onboard", "/fastquit", "remap"}, true},
                             {"Longer", {"fastquit2"}, false},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// Catches the early texts taken from the catalogue in use instead of English.
TEST(StartupTextTest, EarlyTextsAreEnglishWhateverCatalogueIsInUse)
{
    dialog_texts::use_catalogue(dialog_texts::load_catalogue("Kelvane-zh-cn.json"));
    EXPECT_EQ(startup_text(131).toStdString(), builtin_english::strings().at(131));
    EXPECT_EQ(startup_text(103).toStdString(), builtin_english::strings().at(103));
    dialog_texts::use_catalogue(nullptr);
}

class InstanceLockTest : public ::testing::Test
{
  protected:
    scoped_test_folder folder_{"kelvane_lock"};
    const std::filesystem::path path_ = folder_.path() / "Trevik7260Instance";
};

// Catches a lock that a second holder can take too, and one that outlives its release (a
// stale lock file must never stop the next start).
TEST_F(InstanceLockTest, OneHolderAtATime)
{
    instance_lock first;
    instance_lock second;
    ASSERT_TRUE(first.acquire(path_));
    EXPECT_FALSE(second.acquire(path_));
    first.release();
    EXPECT_TRUE(second.acquire(path_));
    EXPECT_TRUE(std::filesystem::exists(path_)) << "the file stays; only the lock goes";
}

TEST(InstanceLockPathTest, InTheRuntimeFolderUnderItsName)
{
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(instance_lock::default_path(), "/run/user/4242/Trevik7260Instance");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(instance_lock::default_path().filename(), "Trevik7260Instance");
}

} // namespace
