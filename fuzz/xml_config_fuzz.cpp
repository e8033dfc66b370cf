// The XML configuration reader fed any file text: every read the station makes, then the raw
// cursor operations the input names (failed searches without a rewind among them), then the
// station's reads again and after a reload. Reading never changes the document, so all three
// give the same values.
#include <algorithm>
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

// The cursor operations the input's prefix asks for, in its order: searches that run off
// their section without a rewind, subsections, short buffers and every value type.
void wander(KelvaneXML& xml, const std::uint8_t* ops, std::size_t count)
{
    static const char* const names[] = {"Encoder", "Camera",       "Video",   "COMPorts",
                                        "PPI",     "ExposureTime", "Camera1", "Missing"};
    char small[4];
    char large[64];
    std::int32_t number = 0;
    double real = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = names[(ops[i] >> 4) & 7];
        switch (ops[i] & 15) {
        case 0:
            xml.rewind();
            break;
        case 1:
        case 2:
            xml.find_section(name);
            break;
        case 3:
            xml.enter_section();
            break;
        case 4:
            xml.find_subsection(name);
            break;
        case 5:
            xml.enter_subsection();
            break;
        case 6:
        case 7:
            xml.find_value(name);
            break;
        case 8:
            xml.get_long(name, number);
            break;
        case 9:
            xml.get_int(name, number);
            break;
        case 10:
            xml.get_double(name, real);
            break;
        case 11:
            xml.get_string(name, small, sizeof small);
            break;
        case 12:
            xml.get_string(name, large, sizeof large);
            break;
        default:
            xml.value_exists(name);
            break;
        }
    }
}

} // namespace

// Input: one byte n, then n operation bytes (at most 63), then the file's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t count = std::min<std::size_t>(data[0] & 63, size - 1);
    const std::uint8_t* ops = data + 1;
    const std::filesystem::path path = fuzz::scratch_folder() / "Kelvane.xml";
    fuzz::write_file(path, data + 1 + count, size - 1 - count);
    KelvaneXML xml(path.c_str());
    const std::string first = read_like_the_station(xml);
    wander(xml, ops, count);
    const std::string again = read_like_the_station(xml);
    xml.reset();
    xml.load(path.c_str());
    const std::string reloaded = read_like_the_station(xml);
    if (again != first || reloaded != first) {
        std::fprintf(stderr,
                     "xml configuration: reading changed the document\nfirst    %s\nagain    "
                     "%s\nreloaded %s\n",
                     first.c_str(), again.c_str(), reloaded.c_str());
        std::abort();
    }
    return 0;
}
