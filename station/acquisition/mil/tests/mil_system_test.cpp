#include <gtest/gtest.h>

#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"
#include "station/acquisition/mil/host_milsystem.h"
#include "station/acquisition/mil/mil_display.h"
#include "station/acquisition/mil/mil_system_proxy.h"
#include "station/acquisition/mil/truck_milsystem.h"

namespace {

class MilSystemTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        imaging::sim::reset();
        imaging::app_control(imaging::default_value, imaging::control_error_print, 0);
    }
    void TearDown() override { imaging::sim::reset(); }

    static std::size_t count(const std::string& op)
    {
        std::size_t n = 0;
        for (const auto& call : imaging::sim::call_log()) {
            n += call.op == op ? 1 : 0;
        }
        return n;
    }
};

// The host system must always report its fixed id and allocated, whatever it is asked.
TEST_F(MilSystemTest, HostSystemIsAlwaysAllocatedWithTheHostId)
{
    host_milsystem host;
    host.free();
    EXPECT_EQ(host.mil_id(), imaging::host_system);
    EXPECT_TRUE(host.is_allocated());
    host.alloc(true);
    EXPECT_EQ(host.handle(), imaging::host_system);
    EXPECT_EQ(count("system_alloc"), 0u);
    EXPECT_EQ(count("system_free"), 0u);
}

// The application context must live exactly as long as the host system object.
TEST_F(MilSystemTest, HostSystemOwnsTheApplicationContext)
{
    {
        host_milsystem host;
        EXPECT_EQ(count("app_alloc"), 1u);
        EXPECT_EQ(count("app_free"), 0u);
    }
    EXPECT_EQ(count("app_free"), 1u);
    EXPECT_EQ(imaging::sim::live_objects(), 0u);
}

// A camera system is allocated once with the interface's descriptor and freed once; its
// destructor leaves an allocated system to its owner.
TEST_F(MilSystemTest, CameraSystemAllocatesOnceAndDestructorDoesNotFree)
{
    host_milsystem host;
    {
        truck_milsystem camera;
        EXPECT_FALSE(camera.is_allocated());
        camera.alloc(true);
        const std::uint64_t first = camera.mil_id();
        camera.alloc(false);
        EXPECT_EQ(camera.mil_id(), first);
        EXPECT_NE(first, 0u);
        EXPECT_EQ(imaging::sim::call_log().back().text, L"M_SYSTEM_GIGE_VISION");
        camera.free();
        camera.free();
        EXPECT_EQ(count("system_free"), 1u);
        camera.alloc(false);
        EXPECT_EQ(imaging::sim::call_log().back().text, L"M_SYSTEM_SOLIOS");
    }
    EXPECT_EQ(count("system_free"), 1u);
}

// Counted references: re-pointing at the same target changes nothing; null releases once;
// copies and destruction keep the count exact.
TEST_F(MilSystemTest, ProxyCountsReferencesExactly)
{
    host_milsystem host;
    truck_milsystem camera;
    const std::uint32_t host_base = host_milsystem::references();
    const std::uint32_t camera_base = truck_milsystem::references();
    {
        mil_system_proxy a(&camera);
        EXPECT_EQ(truck_milsystem::references(), camera_base + 1);
        a.set(&camera);
        EXPECT_EQ(truck_milsystem::references(), camera_base + 1);
        mil_system_proxy b(a);
        mil_system_proxy c;
        c = b;
        c = c;
        EXPECT_EQ(truck_milsystem::references(), camera_base + 3);
        b.set(&host);
        EXPECT_EQ(truck_milsystem::references(), camera_base + 2);
        EXPECT_EQ(host_milsystem::references(), host_base + 1);
        a.set(nullptr);
        a.set(nullptr);
        EXPECT_EQ(truck_milsystem::references(), camera_base + 1);
    }
    EXPECT_EQ(truck_milsystem::references(), camera_base);
    EXPECT_EQ(host_milsystem::references(), host_base);
}

// A proxy forwards alloc and free and reports its target's id; without target it is 0.
TEST_F(MilSystemTest, ProxyForwardsToItsTarget)
{
    host_milsystem host;
    truck_milsystem camera;
    mil_system_proxy empty;
    empty.alloc(true);
    empty.free();
    EXPECT_EQ(empty.mil_id(), 0u);
    EXPECT_FALSE(empty.is_allocated());
    mil_system_proxy proxy(&camera);
    proxy.alloc(false);
    EXPECT_TRUE(proxy.is_allocated());
    EXPECT_EQ(proxy.mil_id(), camera.mil_id());
    proxy.free();
    EXPECT_FALSE(camera.is_allocated());
}

// A display lives on the system it was given; freeing it drops the reference and the id.
TEST_F(MilSystemTest, DisplayAllocatesOnItsSystemAndFreesOnce)
{
    host_milsystem host;
    mil_system_proxy host_proxy(&host);
    const std::uint32_t before = host_milsystem::references();
    mil_display display;
    EXPECT_FALSE(display.is_allocated());
    display.alloc(host_proxy);
    EXPECT_TRUE(display.is_allocated());
    EXPECT_NE(display.mil_id(), 0u);
    EXPECT_EQ(display.system().mil_id(), imaging::host_system);
    EXPECT_EQ(host_milsystem::references(), before + 1);
    display.free();
    EXPECT_FALSE(display.is_allocated());
    EXPECT_EQ(host_milsystem::references(), before);
    EXPECT_EQ(count("disp_free"), 1u);
    EXPECT_EQ(imaging::app_get_error(imaging::default_value, imaging::error_query_current),
              imaging::error_none);
}

} // namespace
