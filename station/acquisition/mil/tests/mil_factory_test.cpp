/*
 * Checks how the factories create, number and release digitizers, displays and systems, mostly by
 * reading the call log of the simulated imaging library. The fixture first takes down the systems
 * it inherits, so what a test finds in the log comes from its own factory. Helpers then filter
 * that log by operation or by digitizer, keeping the order of the calls. Digitizers come either
 * straight from a factory, and go back through release_digitizer, or through a proxy that is
 * attached and detached.
 */
#include <memory>

#include "station/acquisition/grabbers/proxy_digitizer.h"
#include "station/acquisition/mil/host_milfactory.h"
#include "station/acquisition/mil/mil_digitizer.h"
#include "station/acquisition/mil/mil_display.h"
#include "station/acquisition/mil/mil_factory_token.h"
#include "station/acquisition/mil/sim_digitizer.h"
#include "station/acquisition/mil/tests/video_fixture.h"
#include "station/acquisition/mil/truck_milfactory.h"

namespace {

using imaging::sim::call_record;

class MilFactoryTest : public video_fixture
{
  protected:
    void SetUp() override
    {
        video_fixture::SetUp();
        // The factory owns its own application context and systems.
        proxy_.set(nullptr);
        // The camera system has to be freed by hand, as its destructor does not do it, and before
        // the host system, which takes the application context with it. The log is cleared last so
        // that these frees do not count in a test.
        camera_.free();
        host_.reset();
        imaging::sim::clear_call_log();
    }

    // Picks the calls with one of the given names in the order they were logged, so a test can
    // check the sequence across different operations.
    static std::vector<call_record> calls(std::initializer_list<const char*> ops)
    {
        std::vector<call_record> out;
        for (auto& c : imaging::sim::call_log()) {
            for (const char* op : ops) {
                if (c.op == op) {
                    out.push_back(c);
                }
            }
        }
        return out;
    }
    // Widens the path character by character, which matches the logged text only while the path is
    // plain ASCII.
    std::wstring dcf(const char* name) const
    {
        const std::string path = (dir_ / "prog" / "DCF" / name).string();
        return std::wstring(path.begin(), path.end());
    }
    // Flattens the control calls of one digitizer into control, value, control, value: {4016, 2,
    // 4127, -1} stands for two calls. args[0] is the digitizer's identifier and serves as the
    // filter.
    static std::vector<std::int64_t> controls_of(std::uint64_t digitizer)
    {
        std::vector<std::int64_t> out;
        for (auto& c : calls({"dig_control"})) {
            if (static_cast<std::uint64_t>(c.args[0]) == digitizer) {
                out.push_back(c.args[1]);
                out.push_back(c.args[2]);
            }
        }
        return out;
    }
};

// The application context must exist before the system and outlive it.
TEST_F(MilFactoryTest, SystemLivesInsideTheApplicationContext)
{
    {
        // The inner scope destroys the factory, so the two frees are in the log before it is read.
        truck_milfactory factory(true);
        EXPECT_TRUE(factory.camera_system().is_allocated());
        EXPECT_EQ(factory.host_system().mil_id(), imaging::host_system);
    }
    const auto seq = calls({"app_alloc", "system_alloc", "system_free", "app_free"});
    ASSERT_EQ(seq.size(), 4u);
    EXPECT_EQ(seq[0].op, "app_alloc");
    EXPECT_EQ(seq[1].op, "system_alloc");
    EXPECT_EQ(seq[1].text, L"M_SYSTEM_GIGE_VISION");
    EXPECT_EQ(seq[2].op, "system_free");
    EXPECT_EQ(seq[3].op, "app_free");
    EXPECT_EQ(imaging::sim::live_objects(), 0u);
}

// GigE Vision: the request order decides the camera whatever index is passed; the camera
// files are gige_left.dcf and gige_right.dcf in the DCF folder; a third request gives null.
TEST_F(MilFactoryTest, GigeDigitizersFollowTheRequestOrder)
{
    truck_milfactory factory(true);
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    // The indices are passed as 1, then 0, the reverse of the request order, so a factory that
    // used them would swap the two cameras.
    std::unique_ptr<digitizer> first(factory.create_digitizer(1, &left, true));
    std::unique_ptr<digitizer> second(factory.create_digitizer(0, &right, true));
    const auto allocs = calls({"dig_alloc"});
    ASSERT_EQ(allocs.size(), 2u);
    EXPECT_EQ(allocs[0].text, L"CameraLeft " + dcf("gige_left.dcf"));
    EXPECT_EQ(allocs[1].text, L"CameraRight " + dcf("gige_right.dcf"));
    EXPECT_EQ(allocs[0].args[2], 2);
    EXPECT_NE(left, 0u);
    EXPECT_NE(right, 0u);
    EXPECT_EQ(controls_of(left), (std::vector<std::int64_t>{4016, 2, 4127, -1}));
    EXPECT_EQ(controls_of(right), (std::vector<std::int64_t>{4016, 2, 4127, -1}));
    auto* d = dynamic_cast<mil_digitizer*>(first.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mil_id(), left);
    EXPECT_EQ(d->system().mil_id(), factory.camera_system().mil_id());
    // 77 is a marker: a refused request must leave the caller's identifier as it was, not set it
    // to 0.
    std::uint64_t third_id = 77;
    EXPECT_EQ(factory.create_digitizer(0, &third_id, true), nullptr);
    EXPECT_EQ(third_id, 77u);
    // The refused third request is counted too. Releasing null takes that one back, and the two
    // real releases bring the count from 2 to 0.
    EXPECT_EQ(factory.digitizers_created(), 3u);
    factory.release_digitizer(nullptr);
    // release() makes the unique_ptr give up the digitizer, so it is not deleted a second time
    // after the factory has released it.
    factory.release_digitizer(first.release());
    factory.release_digitizer(second.release());
    EXPECT_EQ(factory.digitizers_created(), 0u);
}

// Frame grabber: both digitizers use HEL_512.dcf with devices 0 and 1; only the first gets
// the channel and sync controls, before the common ones.
TEST_F(MilFactoryTest, FrameGrabberDigitizersShareTheCameraFile)
{
    truck_milfactory factory;
    EXPECT_EQ(calls({"system_alloc"}).at(0).text, L"M_SYSTEM_SOLIOS");
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::unique_ptr<digitizer> a(factory.create_digitizer(0, &left, false));
    // Index 0 is passed again, yet device 1 is expected below: here too the order of the requests
    // decides.
    std::unique_ptr<digitizer> b(factory.create_digitizer(0, &right, false));
    const auto allocs = calls({"dig_alloc"});
    ASSERT_EQ(allocs.size(), 2u);
    EXPECT_EQ(allocs[0].text, dcf("HEL_512.dcf"));
    EXPECT_EQ(allocs[1].text, dcf("HEL_512.dcf"));
    EXPECT_EQ(allocs[0].args[1], 0);
    EXPECT_EQ(allocs[1].args[1], 1);
    EXPECT_EQ(allocs[0].args[2], static_cast<std::int64_t>(imaging::default_value));
    // The hexadecimal literals are unsigned, so the log must hold them as positive 64-bit values;
    // sign-extended ones would not compare equal.
    EXPECT_EQ(controls_of(left),
              (std::vector<std::int64_t>{0x80000005, 3, 0xA0000005, 1, 4016, 2, 4127, -1}));
    EXPECT_EQ(controls_of(right), (std::vector<std::int64_t>{4016, 2, 4127, -1}));
    factory.release_digitizer(a.release());
    factory.release_digitizer(b.release());
}

// attach_digitizer fills an empty proxy only; detach releases and empties it.
TEST_F(MilFactoryTest, AttachFillsAnEmptyProxyOnly)
{
    truck_milfactory factory(true);
    proxy_digitizer chain;
    const std::uint64_t id = factory.attach_digitizer(chain, 0, true);
    EXPECT_NE(id, 0u);
    ASSERT_NE(chain.target(), nullptr);
    digitizer* held = chain.target();
    // A return of 0 means nothing was attached. The single dig_alloc below shows that the occupied
    // proxy is noticed before a library digitizer is allocated.
    EXPECT_EQ(factory.attach(chain, 0, true), 0u);
    EXPECT_EQ(chain.target(), held);
    EXPECT_EQ(calls({"dig_alloc"}).size(), 1u);
    factory.detach_digitizer(chain);
    EXPECT_EQ(chain.target(), nullptr);
    EXPECT_EQ(calls({"dig_free"}).size(), 1u);
    EXPECT_EQ(factory.digitizers_created(), 0u);
    // Detaching an already empty proxy must be harmless; the count is back at 0 by then.
    factory.detach_digitizer(chain);
}

// Displays live on the host system.
TEST_F(MilFactoryTest, DisplaysLiveOnTheHostSystem)
{
    truck_milfactory factory;
    mil_display display;
    factory.alloc_display(display);
    EXPECT_TRUE(display.is_allocated());
    EXPECT_EQ(display.system().mil_id(), imaging::host_system);
    factory.free_display(display);
    EXPECT_FALSE(display.is_allocated());
}

// One factory per process: a second create does nothing, also with the other flag; destroy
// frees it; tokens count their users.
TEST_F(MilFactoryTest, TokenKeepsOneFactory)
{
    // The user count is shared by the tokens of the process, so the test compares with its
    // starting value instead of assuming 0.
    const std::uint32_t users = mil_factory_token::users();
    mil_factory_token token;
    EXPECT_EQ(token.get(), nullptr);
    token.create(true);
    mil_factory* made = token.get();
    ASSERT_NE(made, nullptr);
    {
        // The copy counts as a second user but sees the same factory. Its end lowers the count
        // only; the factory stays until destroy.
        mil_factory_token copy(token);
        EXPECT_EQ(mil_factory_token::users(), users + 2);
        // Asks for the other kind on purpose: the pointer must stay the same and the log must
        // still hold one system_alloc.
        copy.create(false);
        copy.create_default();
        EXPECT_EQ(copy.get(), made);
    }
    EXPECT_EQ(mil_factory_token::users(), users + 1);
    EXPECT_EQ(calls({"system_alloc"}).size(), 1u);
    token.destroy();
    EXPECT_EQ(token.get(), nullptr);
    // After destroy a new factory can be made, and the default is the frame grabber kind, as with
    // the flag false.
    token.create_default();
    EXPECT_EQ(calls({"system_alloc"}).back().text, L"M_SYSTEM_SOLIOS");
    // The token is still in scope when the live objects are counted, so the factory has to be
    // destroyed explicitly first.
    token.destroy();
    EXPECT_EQ(imaging::sim::live_objects(), 0u);
}

// Supplies the creation step with simulated digitizers, so the host factory's attach and detach
// can be tested without a camera. It ignores the index and the flag and never writes the
// identifier.
class sim_factory : public host_milfactory
{
  public:
    digitizer* create_digitizer(std::uint8_t, std::uint64_t*, bool) override
    {
        return create_sim_digitizer();
    }
};

// The host factory's camera system is the host system, and it numbers simulated digitizers.
TEST_F(MilFactoryTest, HostFactoryMakesNumberedSimulatedDigitizers)
{
    sim_factory factory;
    EXPECT_EQ(factory.camera_system().mil_id(), imaging::host_system);
    proxy_digitizer a;
    proxy_digitizer b;
    factory.attach_digitizer(a, 0, false);
    factory.attach_digitizer(b, 0, false);
    auto* first = dynamic_cast<sim_digitizer*>(a.target());
    auto* second = dynamic_cast<sim_digitizer*>(b.target());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Only the difference is checked, which leaves the number of the first digitizer open.
    EXPECT_EQ(second->number(), first->number() + 1);
    factory.detach_digitizer(a);
    factory.detach_digitizer(b);
    EXPECT_EQ(a.target(), nullptr);
}

} // namespace
