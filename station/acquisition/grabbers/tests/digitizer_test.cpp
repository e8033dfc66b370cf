#include <gtest/gtest.h>

#include "station/acquisition/grabbers/digitizer.h"
#include "station/acquisition/grabbers/proxy_digitizer.h"
#include "station/acquisition/grabbers/tests/test_support_grabber.h"
#include "station/core/images/memblock_proxy.h"
#include "station/core/images/size_2D.h"

namespace {

class recording_digitizer : public digitizer
{
  public:
    void start() override { running = true; }
    void stop() override { running = false; }
    void attach_grabber(::grabber* target) override { set_grabber(target); }
    bool is_running() override { return running; }
    bool running = false;
};

// Every frame of the station is 512 x 128, asked through any grabber.
TEST(GrabberTest, FrameSizeIs512By128)
{
    counting_grabber g;
    size_2D size;
    g.frame_size(&size);
    EXPECT_EQ(size, (size_2D{512, 128}));
    grabber::frame_size(nullptr);
}

// deliver must reach the attached grabber and nothing else; without one the frame is dropped.
TEST(DigitizerTest, DeliverReachesOnlyTheAttachedGrabber)
{
    std::uint8_t pixels[4] = {};
    memblock_proxy frame;
    frame.set_data(pixels);
    recording_digitizer d;
    d.deliver(frame);
    counting_grabber g;
    d.attach_grabber(&g);
    EXPECT_EQ(d.grabber(), &g);
    d.deliver(frame);
    ASSERT_EQ(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0], pixels);
}

// An invalid frame must not reach the grabber: pasted into the set-up image it would empty it.
TEST(DigitizerTest, DeliverDropsInvalidFrames)
{
    recording_digitizer d;
    counting_grabber g;
    d.attach_grabber(&g);
    memblock_proxy invalid;
    d.deliver(invalid);
    EXPECT_TRUE(g.frames.empty());
}

// A proxy without target reports not running and ignores everything; with a target it
// forwards, and keeps no grabber of its own.
TEST(ProxyDigitizerTest, ForwardsOnlyToItsTarget)
{
    proxy_digitizer proxy;
    counting_grabber g;
    proxy.start();
    proxy.attach_grabber(&g);
    EXPECT_FALSE(proxy.is_running());
    recording_digitizer target;
    proxy.set_target(&target);
    proxy.attach_grabber(&g);
    proxy.start();
    EXPECT_TRUE(proxy.is_running());
    EXPECT_EQ(target.grabber(), &g);
    EXPECT_EQ(proxy.grabber(), nullptr);
    proxy.stop();
    EXPECT_FALSE(target.running);
}

} // namespace
