#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/setup_grabber.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/core/images/memblock_proxy.h"

namespace {

// A set-up grabber at a chosen geometry; frames are filled with their index + 1.
class SetupGrabberTest : public testing::Test
{
  protected:
    void SetUp() override { settings_before_ = encoder_settings::global(); }
    void TearDown() override
    {
        grabber_.reset();
        encoder_settings::global() = settings_before_;
    }

    void make(std::uint32_t ppi = 96, std::uint32_t inches = 24)
    {
        encoder_settings::global().set_ppi(ppi);
        encoder_settings::global().set_image_inches(inches);
        encoder_settings::global().set_res_reduction_factor(1);
        grabber_ = std::make_unique<setup_grabber>();
    }

    void feed(std::uint32_t frames)
    {
        mem_2D_buf frame;
        frame.resize({512, 128});
        for (std::uint32_t i = 0; i < frames; ++i) {
            frame.fill(static_cast<std::uint8_t>(fed_ + 1));
            grabber_->add_frame(frame);
            ++fed_;
        }
    }

    static std::uint8_t strip_value(const mem_buf_proxy& image, std::uint32_t strip)
    {
        const std::uint8_t* first = image.data() + strip * 128 * image.pitch();
        const std::uint8_t* last = first + 127 * image.pitch() + 511;
        return *first == *last ? *first : 255;
    }

    image_buffer_registry images_;
    std::unique_ptr<setup_grabber> grabber_;
    std::uint32_t fed_ = 0;

  private:
    encoder_settings settings_before_;
};

// At the defaults the image is 2304 lines of zeros, handed out whole for any position.
TEST_F(SetupGrabberTest, NewGrabberHandsOutAZeroImage)
{
    make();
    EXPECT_EQ(grabber_->strips(), 18u);
    std::uint32_t first = 77;
    std::uint32_t last = 0;
    grabber_->positions(&first, &last);
    EXPECT_EQ(first, 77u);
    EXPECT_EQ(last, 2304u);
    mem_buf_proxy image;
    std::uint32_t status = 5;
    EXPECT_TRUE(grabber_->extract(123456, &image, &status));
    EXPECT_EQ(status, 5u);
    ASSERT_EQ(image.width(), 512u);
    ASSERT_EQ(image.height(), 2304u);
    for (std::uint32_t strip = 0; strip < 18; ++strip) {
        EXPECT_EQ(strip_value(image, strip), 0) << "strip " << strip;
    }
    EXPECT_EQ(grabber_->frame_count(), 0u);
    EXPECT_EQ(grabber_->tracker(), nullptr);
    EXPECT_TRUE(grabber_->still_available(0));
    EXPECT_TRUE(grabber_->range_ready(0, 2304));
}

// Catches strips that do not cycle: frame 18 of 18 strips must overwrite frame 0.
TEST_F(SetupGrabberTest, FramesCycleThroughTheStrips)
{
    make();
    feed(19);
    EXPECT_EQ(grabber_->next_strip(), 1u);
    mem_buf_proxy image;
    std::uint32_t status = 0;
    ASSERT_TRUE(grabber_->extract(0, &image, &status));
    EXPECT_EQ(strip_value(image, 0), 19);
    for (std::uint32_t strip = 1; strip < 18; ++strip) {
        EXPECT_EQ(strip_value(image, strip), strip + 1) << "strip " << strip;
    }
}

// A reset fills the image with 128 and leaves the strip counter where it stood.
TEST_F(SetupGrabberTest, ResetRefillsButKeepsTheStrip)
{
    make();
    feed(5);
    grabber_->reset();
    mem_buf_proxy image;
    std::uint32_t status = 0;
    ASSERT_TRUE(grabber_->extract(0, &image, &status));
    for (std::uint32_t strip = 0; strip < 18; ++strip) {
        EXPECT_EQ(strip_value(image, strip), 128) << "strip " << strip;
    }
    feed(1);
    ASSERT_TRUE(grabber_->extract(0, &image, &status));
    EXPECT_EQ(strip_value(image, 5), 6);
    EXPECT_EQ(strip_value(image, 4), 128);
}

// Catches a division by zero when fewer than 128 image lines are configured: there is always
// at least one strip.
TEST_F(SetupGrabberTest, FewerThan128LinesMakeOneStrip)
{
    make(16, 4);
    EXPECT_EQ(grabber_->strips(), 1u);
    feed(3);
    EXPECT_EQ(grabber_->next_strip(), 0u);
    mem_buf_proxy image;
    std::uint32_t status = 0;
    ASSERT_TRUE(grabber_->extract(0, &image, &status));
    EXPECT_EQ(image.height(), 128u);
    EXPECT_EQ(strip_value(image, 0), 3);
    make(16, 0);
    EXPECT_EQ(grabber_->strips(), 1u);
}

// Catches a bad frame that empties the image (pasting an invalid image resets the target)
// and still moves the strip on.
TEST_F(SetupGrabberTest, InvalidFrameLeavesTheImage)
{
    make();
    feed(2);
    memblock_proxy invalid;
    grabber_->add_frame(invalid);
    EXPECT_EQ(grabber_->next_strip(), 2u);
    mem_buf_proxy image;
    std::uint32_t status = 0;
    ASSERT_TRUE(grabber_->extract(0, &image, &status));
    EXPECT_EQ(image.height(), 2304u);
    EXPECT_EQ(strip_value(image, 1), 2);
}

// Through the proxy the first position reads 0, and the frame size is the station's.
TEST_F(SetupGrabberTest, PositionsThroughTheProxy)
{
    make(32);
    proxy_grabber proxy;
    proxy.set_target(grabber_.get());
    std::uint32_t first = 9;
    std::uint32_t last = 9;
    proxy.positions(&first, &last);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 768u);
}

} // namespace
