/*
 * Checks the typed getters of KelvaneXML against small documents written to disk. A table pairs
 * document texts with expected values, and one parameterized test reads each row twice through a
 * shared helper that calls the finders and getters in a fixed order. Expected values start from
 * the defaults in the value struct, so a row states only its differences. Plain tests after the
 * table cover files that give no usable document and getters the helper does not call.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "station/core/config/KelvaneXML.h"
#include "station/core/config/tests/xml_test_support.h"

namespace {

// What the station reads, in the order the station reads it.
struct station_values
{
    // These initial values are the expected result for rows written as {}, so changing one changes
    // what those rows demand.
    std::int32_t ppi = 96;
    std::int32_t image_inches = 24;
    bool standard = true;
    std::int32_t factor = 1;
    // 22.0 stands for a missing Camera section only; a section that is there without a usable
    // number gives 0.0.
    double exposure = 22.0;
    bool video = false;
    std::int32_t camera1 = 0;
    std::int32_t camera2 = 0;

    // Memberwise, so doubles are compared exactly; the table's exposures, such as 15.5 and -1.25,
    // have exact binary forms and need no tolerance.
    bool operator==(const station_values&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; a failed comparison then prints named values.
void PrintTo(const station_values& v, std::ostream* os)
{
    *os << "ppi " << v.ppi << " inches " << v.image_inches << " standard " << v.standard
        << " factor " << v.factor << " exposure " << v.exposure << " video " << v.video << " ports "
        << v.camera1 << "/" << v.camera2;
}

station_values read_like_the_station(KelvaneXML& xml)
{
    station_values v;
    // The result is ignored: without an Encoder section the getters search the whole document, so
    // a bare <PPI>48</PPI> gives 48, not 96.
    xml.find_encoder_section();
    v.ppi = xml.ppi();
    v.image_inches = xml.image_inches();
    v.standard = xml.standard();
    v.factor = xml.res_reduction_factor();
    // The caller's own default when the section is missing.
    v.exposure = xml.find_camera_section() ? xml.exposure_time() : 22.0;
    // Enable is read only once the section is found, so an element of that name elsewhere cannot
    // switch video on.
    v.video = xml.find_video_section() ? xml.video_enable() : false;
    xml.find_comports_section();
    v.camera1 = xml.camera1_port();
    v.camera2 = xml.camera2_port();
    return v;
}

// Applies the change to a fresh set of defaults, so rows cannot affect one another.
station_values with(std::function<void(station_values&)> change)
{
    station_values v;
    change(v);
    return v;
}

struct file_case
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* label;
    std::string body; // between the root tags
    station_values expected;
};

// Test output names the row, not its bytes.
void PrintTo(const file_case& row, std::ostream* os)
{
    *os << row.label;
}

// Takes the parameter through WithParamInterface because the base is already a fixture;
// TestWithParam would bring in a second testing::Test.
class KelvaneXMLTest : public xml_file_test, public testing::WithParamInterface<file_case>
{
};

// Every file text must give the values a plain search of its sections finds, and the
// defaults for anything missing, malformed or out of range.
TEST_P(KelvaneXMLTest, GivesTheStationsValues)
{
    // The root tags are added with nothing outside them, since the reader wants them as the very
    // first and last bytes.
    KelvaneXML xml(write("<Kelvane>" + GetParam().body + "</Kelvane>").c_str());
    EXPECT_EQ(read_like_the_station(xml), GetParam().expected);
    // Reading again must give the same: every terminator put by a search was taken back.
    EXPECT_EQ(read_like_the_station(xml), GetParam().expected);
}

// Range rows sit on the 32-bit edge: 2147483648 is one too large and leaves 96, while -2147483648
// still converts. With </Encoder> missing no section is found, yet PPI is read from the whole
// document as 32; with </PPI> missing the value itself is not found and 96 stays. Some rows put
// elements in another order than the getters ask for them, so a getter must not depend on where
// the previous one stopped.
const file_case file_cases[] = {
    {"DefaultsWritten",
     "\n<Encoder>\n<PPI>96</PPI>\n<ImageInches>24</ImageInches>\n<Standard>True</Standard>\n"
     "<ResReductionFactor>1</ResReductionFactor>\n</Encoder>\n",
     {}},
    {"OnlyPpi32", "<Encoder><PPI>32</PPI></Encoder>", with([](auto& v) { v.ppi = 32; })},
    {"PpiNotANumber", "<Encoder><PPI>abc</PPI></Encoder>", {}},
    {"PpiWithBlanksAndTail", "<Encoder><PPI>  32 lines</PPI></Encoder>",
     with([](auto& v) { v.ppi = 32; })},
    {"PpiAtTopLevelWithoutEncoder", "<PPI>48</PPI>", with([](auto& v) { v.ppi = 48; })},
    {"PpiOverflowsLong", "<Encoder><PPI>99999999999</PPI></Encoder>", {}},
    {"PpiJustAbove32Bits", "<Encoder><PPI>2147483648</PPI></Encoder>", {}},
    {"PpiLowest32Bit", "<Encoder><PPI>-2147483648</PPI></Encoder>",
     with([](auto& v) { v.ppi = std::numeric_limits<std::int32_t>::min(); })},
    {"ValuesInAnyOrderInLastSection",
     "<Encoder><ResReductionFactor>2</ResReductionFactor><Standard>false</Standard>"
     "<ImageInches>12</ImageInches><PPI>64</PPI></Encoder>",
     with([](auto& v) { v.ppi = 64, v.image_inches = 12, v.standard = false, v.factor = 2; })},
    {"ValuesInAnyOrderMidDocument",
     "<Encoder><ImageInches>12</ImageInches><PPI>64</PPI></Encoder><Video><Enable>1</Enable></"
     "Video>",
     with([](auto& v) { v.ppi = 64, v.image_inches = 12, v.video = true; })},
    {"StandardFalse", "<Encoder><Standard>false</Standard></Encoder>",
     with([](auto& v) { v.standard = false; })},
    {"StandardEmpty", "<Encoder><Standard></Standard></Encoder>", {}},
    {"StandardYes", "<Encoder><Standard>yes</Standard></Encoder>",
     with([](auto& v) { v.standard = false; })},
    {"StandardLowerTrue", "<Encoder><Standard>t</Standard></Encoder>", {}},
    {"TwoCameraSections",
     "<Camera><ExposureTime>15.5</ExposureTime></Camera><Camera><ExposureTime>30</ExposureTime></"
     "Camera>",
     with([](auto& v) { v.exposure = 15.5; })},
    {"CameraWithoutExposure", "<Camera></Camera>", with([](auto& v) { v.exposure = 0.0; })},
    {"ExposureInfinite", "<Camera><ExposureTime>inf</ExposureTime></Camera>",
     with([](auto& v) { v.exposure = 0.0; })},
    {"ExposureOutOfRange", "<Camera><ExposureTime>1e400</ExposureTime></Camera>",
     with([](auto& v) { v.exposure = 0.0; })},
    {"ExposureSigned", "<Camera><ExposureTime> -1.25</ExposureTime></Camera>",
     with([](auto& v) { v.exposure = -1.25; })},
    {"VideoEnableZero", "<Video><Enable>0</Enable></Video>", with([](auto& v) { v.video = true; })},
    {"VideoEnableNo", "<Video><Enable>No</Enable></Video>", with([](auto& v) { v.video = true; })},
    {"VideoEnableFalse", "<Video><Enable>False</Enable></Video>", {}},
    {"VideoEnableEmpty", "<Video><Enable></Enable></Video>", {}},
    {"Ports", "<COMPorts><Camera2>4</Camera2><Camera1>3</Camera1></COMPorts>",
     with([](auto& v) { v.camera1 = 3, v.camera2 = 4; })},
    {"EndTagMissing", "<Encoder><PPI>32</PPI>", with([](auto& v) { v.ppi = 32; })},
    {"ValueEndTagMissing", "<Encoder><PPI>32</Encoder>", {}},
    {"EmptyDocument", "", {}},
    {"NestedNameInOtherSection",
     "<Video><PPI>50</PPI></Video><Encoder><Standard>F</Standard></Encoder>",
     with([](auto& v) { v.standard = false; })},
};

// ValuesIn takes the array whole, so a new row runs without a count to update.
INSTANTIATE_TEST_SUITE_P(Files, KelvaneXMLTest, testing::ValuesIn(file_cases),
                         [](const auto& info) { return std::string(info.param.label); });

class KelvaneXMLFileTest : public xml_file_test
{
};

// A missing file, an empty one and one shorter than the root tags must give every default
// and touch nothing outside the buffer.
TEST_F(KelvaneXMLFileTest, UnreadableFilesGiveDefaults)
{
    // The two root tags take 9 + 10 = 19 characters; these texts have 0, 4 and 17, so the last is
    // just two short.
    for (const std::string& text :
         {std::string(), std::string("<Kel"), std::string("<Kelvane></Kelvan")}) {
        KelvaneXML xml(write(text).c_str());
        EXPECT_EQ(read_like_the_station(xml), station_values{}) << text;
    }
    KelvaneXML missing((dir_ / "none.xml").c_str());
    // A constructor returns no code, so the failed open is seen through error().
    EXPECT_EQ(missing.error(), XMLHelper::error_open);
    EXPECT_EQ(read_like_the_station(missing), station_values{});
}

// The getters the station does not use must still read their own elements.
TEST_F(KelvaneXMLFileTest, UnusedGettersReadTheirElements)
{
    KelvaneXML xml(
        write("<Kelvane><Display><Width>640</Width><VerticalScrolling>1</VerticalScrolling>"
              "</Display><Encoder><Fine>false</Fine><Offset2>-7</Offset2></Encoder>"
              "<IntLineExtFrame><LineRate>5000</LineRate></IntLineExtFrame></Kelvane>")
            .c_str());
    // An assertion that stops the test, because the getters below would otherwise search outside
    // the section.
    ASSERT_EQ(xml.find_display_section(), 1);
    EXPECT_EQ(xml.width(), 640);
    EXPECT_TRUE(xml.vertical_scrolling());
    EXPECT_FALSE(xml.horizontal_scrolling());
    ASSERT_EQ(xml.find_encoder_section(), 1);
    EXPECT_FALSE(xml.fine());
    EXPECT_EQ(xml.offset2(), -7);
    // Width stands in Display, ahead of Encoder, so a search from the document's start would give
    // 640 here instead of 0.
    EXPECT_EQ(xml.width(), 0);
    ASSERT_EQ(xml.find_int_line_ext_frame_section(), 1);
    EXPECT_EQ(xml.line_rate(), 5000);
    EXPECT_EQ(xml.find_buffers_section(), 0);
}

} // namespace
