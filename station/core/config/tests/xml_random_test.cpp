#include <cstring>
#include <random>

#include "station/core/config/KelvaneXML.h"
#include "station/core/config/tests/xml_test_support.h"

namespace {

class XMLRandomTest : public xml_file_test
{
};

// Fragments that make tags, half tags, names and numbers collide in every way.
const char* const fragments[] = {
    "<Kelvane>",
    "</Kelvane>",
    "<Encoder>",
    "</Encoder>",
    "<PPI>",
    "</PPI>",
    "<Camera>",
    "</Camera>",
    "<ExposureTime>",
    "</ExposureTime>",
    "<Video>",
    "</Video>",
    "<Enable>",
    "</Enable>",
    "<Standard>",
    "</Standard>",
    "<COMPorts>",
    "<Camera1>",
    "</Camera1>",
    "<",
    ">",
    "</",
    "96",
    "-2147483649",
    "1e999",
    "nan",
    "T",
    "f",
    " ",
    "\n",
    "<Enc",
    "oder>",
    "99999999999999999999",
    "<B>",
    "</B>",
};

std::string random_text(std::mt19937& rng)
{
    std::uniform_int_distribution<std::size_t> count(0, 40);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(fragments) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text;
    const std::size_t n = count(rng);
    for (std::size_t i = 0; i < n; ++i) {
        if (byte(rng) < 16)
            text += static_cast<char>(byte(rng));
        else
            text += fragments[pick(rng)];
    }
    return text;
}

// Reads everything the station reads, and the raw cursor operations in between.
std::string read_all(KelvaneXML& xml)
{
    std::string seen;
    seen += std::to_string(xml.find_encoder_section()) + std::to_string(xml.ppi());
    seen += std::to_string(xml.standard()) + std::to_string(xml.res_reduction_factor());
    seen += std::to_string(xml.find_camera_section()) + std::to_string(xml.exposure_time());
    seen += std::to_string(xml.find_video_section()) + std::to_string(xml.video_enable());
    seen += std::to_string(xml.find_subsection("B")) + std::to_string(xml.image_inches());
    xml.enter_subsection();
    seen += std::to_string(xml.find_section("Camera")) + std::to_string(xml.find_section("PPI"));
    char text[8];
    seen += std::to_string(xml.get_string("PPI", text, sizeof text));
    seen += std::to_string(xml.find_comports_section()) + std::to_string(xml.camera1_port());
    return seen;
}

// No file text may make the reader touch memory outside its buffer (checked under the
// sanitizers), and reading must leave the document as it found it.
TEST_F(XMLRandomTest, ArbitraryFilesAreReadSafely)
{
    std::mt19937 rng(20261217);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = random_text(rng);
        KelvaneXML xml(write(text).c_str());
        const std::string first = read_all(xml);
        EXPECT_EQ(read_all(xml), first) << "case " << i;
    }
}

} // namespace
