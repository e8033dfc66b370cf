/*
 * Exercises the imaging library's calls on applications, systems, buffers, displays and digitizers
 * without starting a grab. Most failures are seen in two ways: by a returned 0 and by the error
 * query, which has to be read before the next library call replaces its answer. Buffer contents
 * are checked through the host address, with offsets worked out from the pitch. The sim functions
 * set pitch, failures and camera figures, and count the live objects to show what was left behind.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/imaging/display_surface.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/sim_control.h"

namespace imaging {
namespace {

// Starts each test from a reset simulation with one application allocated, which is why a live
// object count of 1 means that nothing else remains. Error printing is turned off because many
// tests cause errors on purpose.
class ImagingTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        sim::reset();
        app_control(default_value, control_error_print, 0);
        app_ = app_alloc(L"M_DEFAULT", default_value);
    }
    void TearDown() override { sim::reset(); }

    // Gives null for a buffer without a host address, since the inquiry then answers 0. The
    // pointer belongs to the buffer and must not be used after the buffer is freed.
    static std::uint8_t* pixels(mil_id buffer)
    {
        return reinterpret_cast<std::uint8_t*>(buf_inquire(buffer, buffer_inquire_host_address));
    }

    mil_id app_ = 0;
};

// A caller that passes id 0 or a stale id must see an error, never a crash or a success.
TEST_F(ImagingTest, IdZeroAndUnknownIdsSetTheErrorAndDoNothing)
{
    // The second value stands for an id that was not handed out.
    for (mil_id id : {mil_id{0}, mil_id{0xDEAD0000}}) {
        buf_free(id);
        EXPECT_EQ(app_get_error(default_value, error_query_current), error_invalid_id);
        buf_clear(id, 1.0);
        EXPECT_NE(app_get_error(default_value, error_query_current), error_none);
        EXPECT_EQ(buf_inquire(id, buffer_inquire_host_address), 0);
        EXPECT_EQ(buf_alloc_2d(id, 8, 8, type_unsigned_8, attribute_grab_image), 0u);
        dig_free(id);
        // This call replaces the error left by dig_free, so the check below speaks for dig_process
        // alone.
        dig_process(id, nullptr, 0, process_stop, process_synchronous, nullptr, nullptr);
        EXPECT_NE(app_get_error(default_value, error_query_current), error_none);
        disp_zoom(id, 2.0, 2.0);
        EXPECT_NE(app_get_error(default_value, error_query_current), error_none);
        system_free(id);
        app_free(id);
        EXPECT_NE(app_get_error(default_value, error_query_current), error_none);
    }
    // Only the application from SetUp is left: no failed call created or freed an object.
    EXPECT_EQ(sim::live_objects(), 1u);
}

// The error query must report the last operation only: a success after a failure reads 0.
TEST_F(ImagingTest, ErrorQueryReportsTheLastOperationOnly)
{
    buf_free(0);
    ASSERT_NE(app_get_error(default_value, error_query_current), error_none);
    // No error query comes between the failure and this allocation that could explain the change;
    // the successful call itself has to reset the error.
    const mil_id b = buf_alloc_2d(host_system, 4, 4, type_unsigned_8, attribute_picture);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_none);
}

// The host system is usable without allocation and cannot be freed; camera systems need an
// application and a known descriptor.
TEST_F(ImagingTest, HostSystemExistsAndCameraSystemsNeedApplicationAndDescriptor)
{
    // Needs no system_alloc: host_system is a ready-made id, and system_free refuses it as
    // invalid.
    EXPECT_NE(buf_alloc_2d(host_system, 16, 16, type_unsigned_8, attribute_display_image), 0u);
    system_free(host_system);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_invalid_id);
    EXPECT_EQ(system_alloc(default_value, L"M_SYSTEM_UNKNOWN", 0, default_value), 0u);
    const mil_id gige = system_alloc(default_value, L"M_SYSTEM_GIGE_VISION", 0, default_value);
    const mil_id solios = system_alloc(default_value, L"M_SYSTEM_SOLIOS", 0, default_value);
    EXPECT_NE(gige, 0u);
    EXPECT_NE(solios, 0u);
    system_free(gige);
    system_free(solios);
    // With the application gone, the descriptor that worked above must now fail, and with a state
    // error.
    app_free(app_);
    EXPECT_EQ(system_alloc(default_value, L"M_SYSTEM_SOLIOS", 0, default_value), 0u);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_state);
}

// The compression bit of the capability inquiry follows the knob.
TEST_F(ImagingTest, CapabilityInquiryReportsCompression)
{
    const mil_id system = system_alloc(default_value, L"M_SYSTEM_SOLIOS", 0, default_value);
    // Masking leaves the compression bit alone, so other capabilities do not affect the result.
    EXPECT_EQ(system_inquire(system, system_inquire_capabilities) & capability_compression,
              capability_compression);
    sim::set_compression_available(false);
    EXPECT_EQ(system_inquire(system, system_inquire_capabilities) & capability_compression, 0);
}

// Buffers are host-mapped, zeroed, with the padded pitch the knob asks for.
TEST_F(ImagingTest, BuffersAreHostMappedWithTheirPitch)
{
    // Must be set before the allocation, which fixes the pitch: 512 pixels + 64 padding = 576
    // bytes a row.
    sim::set_pitch_padding(64);
    const mil_id b = buf_alloc_2d(host_system, 512, 128, type_unsigned_8, attribute_grab_image);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(buf_inquire(b, buffer_inquire_pitch), 576);
    std::uint8_t* p = pixels(b);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[127 * 576 + 511], 0);
    buf_clear(b, 200.0);
    // Offset 127 * 576 + 511 = 73663 is the last pixel of the last row; the next byte is already
    // padding.
    EXPECT_EQ(p[127 * 576 + 511], 200);
    EXPECT_EQ(p[127 * 576 + 512], 0) << "padding must not be written";
}

// The failure knobs: an allocation that fails gives 0; one without mapping has address 0.
TEST_F(ImagingTest, AllocationKnobsFailAndUnmap)
{
    // The argument is a count of allocations to come: one fails, and the next is free of this
    // knob.
    sim::fail_buffer_allocations(1);
    EXPECT_EQ(buf_alloc_2d(host_system, 8, 8, type_unsigned_8, attribute_grab_image), 0u);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_allocation);
    sim::unmapped_buffer_allocations(1);
    const mil_id unmapped = buf_alloc_2d(host_system, 8, 8, type_unsigned_8, 0);
    ASSERT_NE(unmapped, 0u);
    EXPECT_EQ(buf_inquire(unmapped, buffer_inquire_host_address), 0);
    // The count of one was used up by the buffer before, so this one is mapped again.
    const mil_id mapped = buf_alloc_2d(host_system, 8, 8, type_unsigned_8, 0);
    EXPECT_NE(buf_inquire(mapped, buffer_inquire_host_address), 0);
}

// Children share the parent's pixels; freeing the parent frees them too.
TEST_F(ImagingTest, ChildrenShareParentPixels)
{
    const mil_id parent = buf_alloc_2d(host_system, 512, 768, type_unsigned_8, attribute_picture);
    // Covers rows 128 to 255 of the parent at full width. The pixels checked below lie just
    // outside and just inside both of its edges.
    const mil_id child = buf_child_2d(parent, 0, 128, 512, 128, 0);
    ASSERT_NE(child, 0u);
    // Rows 700 to 827 would pass the parent's last row, 767; a child is refused here, not clipped.
    EXPECT_EQ(buf_child_2d(parent, 0, 700, 512, 128, 0), 0u);
    buf_clear(child, 7.0);
    const std::uint8_t* p = pixels(parent);
    EXPECT_EQ(p[127 * 512], 0);
    EXPECT_EQ(p[128 * 512], 7);
    EXPECT_EQ(p[255 * 512 + 511], 7);
    EXPECT_EQ(p[256 * 512], 0);
    buf_free(parent);
    // The child's id died with its parent, so this must report an invalid id and not write into
    // freed pixels.
    buf_clear(child, 1.0);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_invalid_id);
    EXPECT_EQ(sim::live_objects(), 1u);
}

// Copy clips to the common area and honours both pitches.
TEST_F(ImagingTest, CopyClipsToTheCommonArea)
{
    // Gives the small buffer a pitch of 4 + 3 = 7 while the large one keeps 6, so a copy that used
    // one pitch for both would shift the second row.
    sim::set_pitch_padding(3);
    const mil_id small = buf_alloc_2d(host_system, 4, 2, type_unsigned_8, 0);
    sim::set_pitch_padding(0);
    const mil_id large = buf_alloc_2d(host_system, 6, 3, type_unsigned_8, 0);
    buf_clear(small, 9.0);
    buf_copy(small, large);
    const std::uint8_t* p = pixels(large);
    // The large buffer has no padding, so its 6 * 3 pixels are 18 bytes in a row. Only the common
    // 4 by 2 corner becomes 9.
    const std::vector<std::uint8_t> got(p, p + 18);
    const std::vector<std::uint8_t> want = {9, 9, 9, 9, 0, 0, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(got, want);
}

// Put line writes along a row or a column and clips; a diagonal is refused.
TEST_F(ImagingTest, PutLineWritesRowsAndColumns)
{
    const mil_id b = buf_alloc_2d(host_system, 4, 4, type_unsigned_8, 0);
    const std::uint8_t column[] = {1, 2, 3, 4, 5, 6};
    // Runs from row 0 to row 5 of column 2 in a buffer of four rows: values 1 to 4 land and 5 and
    // 6 are dropped.
    buf_put_line(b, 2, 0, 2, 5, column);
    const std::uint8_t row[] = {7, 8};
    buf_put_line(b, 0, 3, 1, 3, row);
    const std::uint8_t* p = pixels(b);
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(p[3 * 4 + 2], 4);
    EXPECT_EQ(p[3 * 4 + 0], 7);
    EXPECT_EQ(p[3 * 4 + 1], 8);
    buf_put_line(b, 0, 0, 3, 3, column);
    EXPECT_EQ(app_get_error(default_value, error_query_current), error_argument);
}

// Graphic text draws inside its cells only and leaves the rest of the buffer alone.
TEST_F(ImagingTest, GraphicTextStaysInsideItsCells)
{
    const mil_id b = buf_alloc_2d(host_system, 64, 32, type_unsigned_8, 0);
    buf_clear(b, 100.0);
    graphic_text(default_value, b, 5.0, 5.0, L" 768 ");
    const std::uint8_t* p = pixels(b);
    int lit = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Five cells, because the blanks at both ends of the text take up a cell each.
            const bool inside =
                x >= 5 && x < 5 + 5 * text_cell_width && y >= 5 && y < 5 + text_cell_height;
            if (!inside) {
                ASSERT_EQ(p[y * 64 + x], 100) << x << "," << y;
            } else if (p[y * 64 + x] == 255) {
                ++lit;
            }
        }
    }
    // Only a low bound, so that the shapes of the digits may change but an empty drawing still
    // fails.
    EXPECT_GT(lit, 20);
}

// Counts the refreshes and copies what it needs from the arguments, so that a test can look at
// them after the call without holding on to the image.
class recording_surface : public display_surface
{
  public:
    void refresh(const surface_image& image, const surface_view& view) override
    {
        ++refreshes;
        first_pixel = image.data[0];
        last_view = view;
    }
    int refreshes = 0;
    std::uint8_t first_pixel = 0;
    surface_view last_view{};
};

// A write into the selected buffer (also through a child) refreshes the surface; after
// deselection or free nothing reaches it.
TEST_F(ImagingTest, WritesIntoASelectedBufferRefreshTheSurface)
{
    recording_surface surface;
    const mil_id display =
        disp_alloc(host_system, default_value, L"M_DEFAULT", display_init_window);
    const mil_id b = buf_alloc_2d(host_system, 32, 32, type_unsigned_8, attribute_display_image);
    const mil_id child = buf_child_2d(b, 0, 0, 8, 8, 0);
    disp_select(display, b, &surface);
    // Selecting a buffer draws it at once, before any write.
    EXPECT_EQ(surface.refreshes, 1);
    buf_clear(b, 192.0);
    EXPECT_EQ(surface.refreshes, 2);
    EXPECT_EQ(surface.first_pixel, 192);
    // The child begins at the parent's first pixel, so its write shows up in first_pixel although
    // the child itself is not selected.
    buf_clear(child, 5.0);
    EXPECT_EQ(surface.refreshes, 3);
    EXPECT_EQ(surface.first_pixel, 5);
    disp_zoom(display, 2.0, 2.0);
    disp_pan(display, 10.0, 20.0);
    // Zoom and pan cause one refresh each, taking the count from 3 to 5.
    EXPECT_EQ(surface.refreshes, 5);
    EXPECT_EQ(surface.last_view.zoom_x, 2.0);
    EXPECT_EQ(surface.last_view.pan_y, 20.0);
    // Deselects without a further refresh. The surface is a local that is gone before TearDown
    // runs, so the display must have let go of it by then.
    disp_select(display, 0, nullptr);
    buf_clear(b, 1.0);
    EXPECT_EQ(surface.refreshes, 5);
}

// Digitizers: by device number or camera name; the inquiries and the temperature feature.
TEST_F(ImagingTest, DigitizerInquiriesAndTemperature)
{
    const mil_id system = system_alloc(default_value, L"M_SYSTEM_GIGE_VISION", 0, default_value);
    // The host system has no cameras, so a digitizer cannot be allocated on it.
    EXPECT_EQ(dig_alloc(host_system, 0, "DCF/x.dcf", default_value), 0u);
    const mil_id named = dig_alloc(system, L"CameraRight", "DCF/gige_right.dcf", 2);
    const mil_id numbered = dig_alloc(system, 1, "DCF/HEL_512.dcf", default_value);
    ASSERT_NE(named, 0u);
    ASSERT_NE(numbered, 0u);
    // A digitizer allocated by camera name answers 0 here, while one allocated by number answers
    // that number.
    EXPECT_EQ(dig_inquire(named, digitizer_inquire_device_number), 0);
    EXPECT_EQ(dig_inquire(numbered, digitizer_inquire_device_number), 1);
    sim::set_frame_rate(2.5);
    EXPECT_EQ(dig_inquire_double(named, digitizer_inquire_frame_rate), 2.5);
    sim::set_temperature(51.5);
    double t = 0.0;
    EXPECT_TRUE(dig_inquire_feature(named, feature_inquire_value, L"DeviceTemperature",
                                    feature_type_double, &t));
    EXPECT_EQ(t, 51.5);
    // An unknown feature is reported by the return value.
    EXPECT_FALSE(dig_inquire_feature(named, feature_inquire_value, L"DeviceColour",
                                     feature_type_double, &t));
    // The same constant sets the mode and reads it back.
    dig_control(numbered, digitizer_control_grab_mode, 2);
    EXPECT_EQ(dig_inquire(numbered, digitizer_control_grab_mode), 2);
}

// The call log keeps set-up calls with their arguments in order.
TEST_F(ImagingTest, CallLogRecordsArgumentsInOrder)
{
    // Drops what SetUp logged, so that entry 0 is the system allocation below.
    sim::clear_call_log();
    const mil_id system = system_alloc(default_value, L"M_SYSTEM_SOLIOS", 0, default_value);
    buf_alloc_2d(system, 512, 128, type_unsigned_8, attribute_grab_image + attribute_host_memory);
    system_free(system);
    app_free(app_);
    const auto log = sim::call_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].op, "system_alloc");
    EXPECT_EQ(log[0].text, L"M_SYSTEM_SOLIOS");
    EXPECT_EQ(log[1].op, "buf_alloc");
    // The attributes are logged as their sum, in one last argument.
    EXPECT_EQ(log[1].args.back(), 1048604);
    EXPECT_EQ(log[2].op, "system_free");
    EXPECT_EQ(log[3].op, "app_free");
}

} // namespace
} // namespace imaging
