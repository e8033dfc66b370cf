#include <gtest/gtest.h>

#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/setup_grabber.h"
#include "station/acquisition/grabbers/setup_image_producer.h"
#include "station/acquisition/grabbers/tests/test_support_grabber.h"
#include "station/core/images/mem_buf_proxy.h"

namespace {

class asked_grabber : public counting_grabber
{
  public:
    bool extract(std::uint32_t start, mem_buf_proxy*, std::uint32_t* status) override
    {
        asked_start = start;
        *status = 2;
        return false;
    }
    std::uint32_t asked_start = 99;
};

// The producer cuts at position 0 and reports the image filled even when the grabber did not
// deliver it (a proxy without target, a ring still filling).
TEST(SetupImageProducerTest, CutsAtZeroAndAlwaysAnswersTrue)
{
    image_buffer_registry images;
    asked_grabber source;
    setup_image_producer producer(&source);
    mem_buf_proxy image;
    std::uint32_t status = 0;
    EXPECT_TRUE(producer.produce(42, &image, &status));
    EXPECT_EQ(source.asked_start, 0u);
    EXPECT_EQ(status, 2u);
}

// Over the chosen camera's proxy serving its set-up grabber, the producer hands out the
// set-up image.
TEST(SetupImageProducerTest, ProducesTheSetupImageThroughTheProxy)
{
    image_buffer_registry images;
    setup_grabber setup;
    setup.reset();
    proxy_grabber proxy;
    setup_image_producer producer(&proxy);
    mem_buf_proxy image;
    std::uint32_t status = 0;
    EXPECT_TRUE(producer.produce(1, &image, &status));
    EXPECT_FALSE(image.valid());
    proxy.set_target(&setup);
    EXPECT_TRUE(producer.produce(1, &image, &status));
    ASSERT_EQ(image.height(), setup.strips() * 128);
    EXPECT_EQ(image.data()[0], 128);
}

} // namespace
