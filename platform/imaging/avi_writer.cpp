/*
 * Writes grey pictures through libavformat's AVI muxer and corrects the frame rate in the finished
 * file. open only creates the file; the first write calls start, which fixes the picture size and
 * writes the header, and raw pixels or a JPEG then go through write_packet, stamped at a
 * provisional rate. close writes the trailer, releases the muxer and lets patch_rate edit the
 * headers on disk. It must be the last call, since a later write would find no context and start
 * the file afresh.
 */
#include "platform/imaging/avi_writer.h"

#include <cmath>
#include <cstring>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
}

#include "platform/imaging/gray_jpeg.h"

namespace imaging {

namespace {

// The rate the header carries until close tells the real one.
constexpr AVRational provisional_rate = {25, 1};
// The AVI headers (hdrl with the OpenDML reserve) lie well inside this many bytes.
constexpr std::size_t header_window = 1 << 16;
// A picture size the muxer accepts for a file closed without any picture.
constexpr std::uint32_t empty_file_side = 8;

// RIFF numbers are stored low byte first; going from the last byte down gives the same value on
// any machine. 10 27 00 00 reads as 10000. The caller makes sure that four bytes follow at.
std::uint32_t read_u32(const std::vector<char>& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

void write_u32(std::vector<char>& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

bool chunk_is(const std::vector<char>& bytes, std::size_t at, const char* fourcc)
{
    return std::memcmp(bytes.data() + at, fourcc, 4) == 0;
}

// Walks the chunks in [begin, end) and rewrites every field that states the frame rate.
void patch_chunks(std::vector<char>& bytes, std::size_t begin, std::size_t end, AVRational rate)
{
    std::size_t at = begin;
    while (at + 8 <= end) {
        const std::size_t size = read_u32(bytes, at + 4);
        const std::size_t data = at + 8;
        // A chunk that reaches past the window, as the picture list of a longer file does, ends
        // the walk; the chunks before it are patched by then.
        if (data + size > end) {
            return;
        }
        if (chunk_is(bytes, at, "LIST") && size >= 4) {
            // A LIST's data opens with a four-byte type, and its inner chunks follow that.
            patch_chunks(bytes, data + 4, data + size, rate);
        } else if (chunk_is(bytes, at, "avih") && size >= 4) {
            // Microseconds per picture: 25/1 gives 40000.
            write_u32(bytes, data,
                      static_cast<std::uint32_t>(std::llround(1e6 * rate.den / rate.num)));
        } else if (chunk_is(bytes, at, "strh") && size >= 28 && chunk_is(bytes, data, "vids")) {
            // The stream's rate is the second number divided by the first: 12.5 pictures a second,
            // as 25/2, is stored as 2 and then 25.
            write_u32(bytes, data + 20, static_cast<std::uint32_t>(rate.den));
            write_u32(bytes, data + 24, static_cast<std::uint32_t>(rate.num));
        } else if (chunk_is(bytes, at, "vprp") && size >= 12) {
            // This field takes whole numbers only, so 12.5 is rounded to 13.
            write_u32(bytes, data + 8, static_cast<std::uint32_t>(std::llround(av_q2d(rate))));
        }
        // Chunks are padded to an even length, and size leaves the pad byte out: a size of 5 moves
        // on by 8 + 5 + 1 = 14.
        at = data + size + (size & 1);
    }
}

bool attach_grey_palette(AVPacket* packet)
{
    constexpr std::size_t entries = 256;
    std::uint8_t* palette =
        av_packet_new_side_data(packet, AV_PKT_DATA_PALETTE, entries * sizeof(std::uint32_t));
    if (palette == nullptr) {
        return false;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        // The product repeats the index in red, green and blue: index 0x80 gives the opaque
        // 0xFF808080.
        const std::uint32_t argb = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010101u);
        std::memcpy(palette + i * sizeof argb, &argb, sizeof argb);
    }
    return true;
}

bool patch_rate(const std::string& path, AVRational rate)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file) {
        return false;
    }
    std::vector<char> bytes(header_window);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    if (bytes.size() < 12 || !chunk_is(bytes, 0, "RIFF") || !chunk_is(bytes, 8, "AVI ")) {
        return false;
    }
    patch_chunks(bytes, 12, bytes.size(), rate);
    // Reading a file shorter than the window sets the stream's fail state, and with it the seek
    // and the write would do nothing. As many bytes go back as were read, so the file keeps its
    // length.
    file.clear();
    file.seekp(0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

} // namespace

avi_writer::avi_writer(std::string path, bool compressed)
    : path_(std::move(path)), compressed_(compressed)
{
}

avi_writer::~avi_writer()
{
    release();
}

std::unique_ptr<avi_writer> avi_writer::open(const std::string& path, bool compressed)
{
    // Shows at once whether the path can be written, before any picture arrives. The probe closes
    // on return; start opens the path again through libavformat.
    std::ofstream probe(path, std::ios::binary | std::ios::trunc);
    if (!probe) {
        return nullptr;
    }
    return std::unique_ptr<avi_writer>(new avi_writer(path, compressed));
}

bool avi_writer::start(std::uint32_t width, std::uint32_t height)
{
    if (avformat_alloc_output_context2(&context_, nullptr, "avi", path_.c_str()) < 0) {
        context_ = nullptr;
        return false;
    }
    AVStream* stream = avformat_new_stream(context_, nullptr);
    if (stream == nullptr) {
        release();
        return false;
    }
    AVCodecParameters* par = stream->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = compressed_ ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_RAWVIDEO;
    // The AVI muxer takes uncompressed 8-bit pictures only as palette images: the palette is
    // the grey ramp, so every index is its own grey value.
    par->format = compressed_ ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_PAL8;
    par->width = static_cast<int>(width);
    par->height = static_cast<int>(height);
    par->bits_per_coded_sample = 8;
    // Only a hint: avformat_write_header may choose another time base, hence the rescaling in
    // write_packet.
    stream->time_base = av_inv_q(provisional_rate);
    stream->avg_frame_rate = provisional_rate;
    if (avio_open(&context_->pb, path_.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(context_, nullptr) < 0) {
        release();
        return false;
    }
    // From here on a non-null context_ means that the header is written, since the failures above
    // leave it null. write and close rely on this.
    width_ = width;
    height_ = height;
    return true;
}

bool avi_writer::write_packet(const std::uint8_t* bytes, std::size_t size)
{
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr || av_new_packet(packet, static_cast<int>(size)) < 0) {
        av_packet_free(&packet);
        return false;
    }
    std::memcpy(packet->data, bytes, size);
    if (!compressed_ && !attach_grey_palette(packet)) {
        av_packet_free(&packet);
        return false;
    }
    packet->stream_index = 0;
    // The picture number is the time in units of 1/25 s, so picture 50 stands at 2 s until the
    // rate is patched. It advances only after a successful write, so a failed picture leaves no
    // gap.
    packet->pts = pictures_;
    packet->dts = pictures_;
    packet->duration = 1;
    packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet, av_inv_q(provisional_rate), context_->streams[0]->time_base);
    const bool ok = av_write_frame(context_, packet) >= 0;
    av_packet_free(&packet);
    if (ok) {
        ++pictures_;
    }
    return ok;
}

bool avi_writer::write(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                       int quality)
{
    if (context_ == nullptr && !start(width, height)) {
        return false;
    }
    if (width != width_ || height != height_) {
        return false;
    }
    const std::size_t bytes = std::size_t{width} * height;
    if (!compressed_) {
        return write_packet(pixels, bytes);
    }
    // scratch_ keeps its capacity between pictures; write_packet copies out of it.
    if (!gray_jpeg::encode(pixels, width, height, quality, scratch_)) {
        return false;
    }
    return write_packet(scratch_.data(), scratch_.size());
}

bool avi_writer::close(double frame_rate)
{
    // A trailer needs a header before it, so a file without pictures gets its header here.
    if (context_ == nullptr && !start(empty_file_side, empty_file_side)) {
        return false;
    }
    const bool finished = av_write_trailer(context_) >= 0;
    // The muxer must flush and close the file before patch_rate opens it.
    release();
    if (!finished) {
        return false;
    }
    // Written as a negation so that NaN, for which every comparison is false, is caught too.
    if (!(frame_rate > 0.0) || !std::isfinite(frame_rate)) {
        return true;
    }
    // av_d2q looks for a fraction with terms up to 1048576; 12.5 becomes 25/2.
    return patch_rate(path_, av_d2q(frame_rate, 1 << 20));
}

// Writes no trailer, which is left to close. The null context_ makes a second call, as from the
// destructor after close, do nothing.
void avi_writer::release()
{
    if (context_ == nullptr) {
        return;
    }
    if (context_->pb != nullptr) {
        avio_closep(&context_->pb);
    }
    avformat_free_context(context_);
    context_ = nullptr;
}

} // namespace imaging
