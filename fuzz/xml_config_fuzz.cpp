// The XML configuration reader fed any file text: every read the station makes, the raw cursor
// operations in between (failed searches without a rewind among them), and a reload. Reading
// never changes the document, so the station's reads give the same values before and after.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_folder.h"
#include "station/core/config/KelvaneXML.h"

namespace {

// What the station reads, in its order, as one line of text.
std::string read_like_the_station(KelvaneXML& xml)
{
    std::string seen;
    const auto put = [&seen](auto v) { seen += std::to_string(v) + ' '; };
    put(xml.find_encoder_section());
    put(xml.ppi());
    put(xml.image_inches());
    put(xml.standard());
    put(xml.res_reduction_factor());
    put(xml.find_camera_section());
    put(xml.exposure_time());
    put(xml.find_video_section());
    put(xml.video_enable());
    put(xml.find_comports_section());
    put(xml.camera1_port());
    put(xml.camera2_port());
    put(xml.find_display_section());
    put(xml.width());
    put(xml.height());
    put(xml.rotation());
    put(xml.find_buffers_section());
    put(xml.buffers_count());
    put(xml.frames());
    put(xml.find_int_line_ext_frame_section());
    put(xml.line_rate());
    put(xml.fine());
    return seen;
}

// Searches that run off their section, subsections, short buffers and every value type.
void wander(KelvaneXML& xml)
{
    char small[4];
    char large[64];
    std::int32_t number = 0;
    double real = 0;
    xml.rewind();
    for (int i = 0; i < 3; ++i) {
        xml.find_section("Camera");
        xml.enter_section();
        xml.find_value("PPI");
        xml.get_long("ExposureTime", number);
    }
    xml.find_section("Missing");
    xml.get_string("PPI", small, sizeof small);
    xml.find_subsection("Camera1");
    xml.enter_subsection();
    xml.get_int("Camera1", number);
    xml.find_subsection("Missing");
    xml.get_double("ExposureTime", real);
    xml.find_section("Encoder");
    xml.enter_section();
    xml.get_string("Standard", large, sizeof large);
    xml.value_exists("Enable");
    xml.find_section("Video");
    xml.find_value("Enable");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path = fuzz::scratch_folder() / "Kelvane.xml";
    fuzz::write_file(path, data, size);
    KelvaneXML xml(path.c_str());
    const std::string first = read_like_the_station(xml);
    wander(xml);
    const std::string again = read_like_the_station(xml);
    xml.reset();
    xml.load(path.c_str());
    const std::string reloaded = read_like_the_station(xml);
    if (again != first || reloaded != first) {
        std::fprintf(stderr,
                     "reading changed the document\nfirst    %s\nagain    %s\nreloaded %s\n",
                     first.c_str(), again.c_str(), reloaded.c_str());
        std::abort();
    }
    return 0;
}
