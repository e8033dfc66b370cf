#include <cstring>
#include <random>

#include "station/core/config/KelvaneXML.h"
#include "station/core/config/XMLHelper.h"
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

// Elements of the names read below, in sequence and nested, with a few bytes of text between
// them: documents in which sections and values are actually found.
std::string random_elements(std::mt19937& rng, int depth = 0)
{
    static const char* const names[] = {"Encoder", "PPI", "Camera", "B", "Video"};
    std::uniform_int_distribution<int> count(0, depth == 0 ? 6 : 3);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(names) - 1);
    std::uniform_int_distribution<int> letter('0', 'z');
    std::string text = depth == 0 ? "<Kelvane>" : "";
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        const std::string name = names[pick(rng)];
        text += "<" + name + ">";
        text += depth < 2 && letter(rng) < 'P' ? random_elements(rng, depth + 1)
                                               : std::string(1, static_cast<char>(letter(rng)));
        text += "</" + name + ">";
        text += static_cast<char>(letter(rng));
    }
    return depth == 0 ? text + "</Kelvane>" : text;
}

// Every value text of the document, found from its start: any byte a read changed shows.
std::string all_values(XMLHelper& xml)
{
    static const char* const names[] = {"Kelvane",      "Encoder", "PPI",    "Camera",
                                        "ExposureTime", "Video",   "Enable", "Standard",
                                        "COMPorts",     "Camera1", "B"};
    std::string seen;
    for (const char* name : names) {
        xml.rewind();
        char text[256];
        for (int i = 0; i < 8 && xml.get_string(name, text, sizeof text) == 1; ++i)
            seen += std::string(name) + "=" + text + ";";
    }
    return seen;
}

// Random reads in random order (failed searches without a rewind among them) must never
// change the document: afterwards every value reads as from a reader that did nothing.
TEST_F(XMLRandomTest, NoSequenceOfReadsChangesTheDocument)
{
    static const char* const names[] = {"Encoder", "PPI", "Camera", "B", "Video", "X"};
    std::mt19937 rng(20261219);
    std::uniform_int_distribution<int> op(0, 6);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(names) - 1);
    for (int i = 0; i < 2000; ++i) {
        const std::string path = write(i % 2 == 0 ? random_text(rng) : random_elements(rng));
        XMLHelper untouched("Kelvane");
        untouched.load(path.c_str());
        const std::string expected = all_values(untouched);
        XMLHelper xml("Kelvane");
        xml.load(path.c_str());
        std::string trace;
        for (int step = 0; step < 12; ++step) {
            const char* name = names[pick(rng)];
            char text[16];
            switch (op(rng)) {
            case 0:
                trace += "s" + std::to_string(xml.find_section(name));
                break;
            case 1:
                xml.enter_section();
                trace += "e";
                break;
            case 2:
                trace += "u" + std::to_string(xml.find_subsection(name));
                break;
            case 3:
                xml.enter_subsection();
                trace += "E";
                break;
            case 4:
                xml.rewind();
                trace += "r";
                break;
            default:
                trace += "v" + std::to_string(xml.get_string(name, text, sizeof text));
                break;
            }
            trace += name;
        }
        ASSERT_EQ(all_values(xml), expected) << "case " << i << " after " << trace;
    }
}

} // namespace
