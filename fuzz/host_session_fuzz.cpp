// Whole host sessions: the protocol handler fed the host's bytes, carried out on the real
// request server with both cameras' mergers and two real track rings, which the vehicle feeds
// forward, backward or standing. Input: a list of steps, each one byte s then its operands:
//   s % 4 == 0: host bytes: one byte n, then n + 1 bytes the host sent, in one chunk, parsed;
//   s % 4 == 1: frames: one byte f: 1 + f % 32 frames on both rings, the vehicle moving
//               forward, backward or standing by (f / 32) % 3;
//   s % 4 == 2: a poll of both mergers and one pass over the deferred requests;
//   s % 4 == 3: the connection drops (the link's end-of-connection mark), parsed.
// Checked at every step: at most one report per request forwarded to the server; a served
// report's raw file has the header of that report; every session folder lies directly below
// its base folder; a covered request was covered by a near request on the same camera.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/protocol_harness.h"
#include "fuzz/scratch_folder.h"
#include "platform/board/simulated_board.h"
#include "station/acquisition/grabbers/proxy_grabber.h"
#include "station/acquisition/grabbers/test_grabber.h"
#include "station/acquisition/imagefiles/image_file_name.h"
#include "station/acquisition/imagefiles/img_file_header.h"
#include "station/acquisition/requests/image_request.h"
#include "station/acquisition/requests/image_request_server.h"
#include "station/acquisition/requests/report_cmd.h"
#include "station/acquisition/requests/report_target.h"
#include "station/acquisition/requests/stored_frame_registry.h"
#include "station/acquisition/trigger/camera_trigger.h"
#include "station/acquisition/trigger/camera_trigger_2.h"
#include "station/core/folders/file_system.h"
#include "station/core/folders/file_system_imp.h"
#include "station/core/geometry/adjust_image_proxy.h"
#include "station/core/geometry/encoder_settings.h"
#include "station/core/globals/locked_global.h"
#include "station/core/globals/process_global.h"
#include "station/core/images/mem_2D_buf.h"
#include "station/core/images/mem_buf_proxy.h"
#include "station/host/protocol/acq_bridge.h"
#include "station/host/protocol/acq_target.h"
#include "station/host/protocol/protocol_handler.h"
#include "station/host/protocol/tests/handler_fixture.h"

namespace {

// PPI 32 reduced by 2: one ring line per host unit, and rings small enough to reset per input.
constexpr std::uint32_t ppi = 32;
constexpr std::uint32_t reduction = 2;
constexpr std::int32_t frame_lines = 128;
constexpr std::int32_t encoder_per_frame = frame_lines * reduction;
constexpr std::int64_t half_image = image_request_server::image_units / 2;

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "host session: %s\n", what.c_str());
    std::abort();
}

// The wrap-around distance of two 32-bit host positions.
std::int64_t distance(std::int32_t a, std::int32_t b)
{
    const auto d =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    return d < 0 ? -std::int64_t{d} : std::int64_t{d};
}

struct forwarded
{
    bool first_camera;
    std::int32_t position;
    std::uint32_t length;
};

// What the main dialog does with the host's commands, on the real request server, and what it
// does with the server's reports, checked before they go to the host.
class session_station : public acq_target, public report_target
{
  public:
    session_station(protocol_handler& handler, image_request_server& server, proxy_grabber& first,
                    proxy_grabber& second, const std::filesystem::path& data_root)
        : handler_(handler), server_(server), first_(first), second_(second), data_root_(data_root)
    {
    }

    void host_reset() override { server_.stop(); }
    void report_status(std::int32_t count, std::uint32_t clock) override
    {
        handler_.report_status(count, clock);
    }
    bool map_position(msg_position_sync*) override { return true; }
    void request_display(std::uint32_t image_id) override
    {
        (void)process_global<stored_frame_registry>::get()->contains(image_id);
    }
    void stop_acquisition() override { server_.stop(); }
    void set_simulation(bool on) override
    {
        first_.set_simulation(on ? 1 : 0);
        second_.set_simulation(on ? 1 : 0);
    }
    void request_image(image_request* request, std::uint32_t, bool) override
    {
        // The record is packed: its fields are read by value.
        image_request copy = *request;
        const std::uint32_t id = copy.id;
        requests_[id].push_back({copy.side != 0, copy.position, copy.length});
        server_.request_image(copy);
    }
    void start_acquisition(const char16_t* name, bool) override
    {
        file_system().open_session(name ? std::u16string_view(name) : std::u16string_view());
        check_session_folders();
    }
    void set_line_scale(float) override {}

    void report_failed(std::uint32_t id) override
    {
        count_report(id);
        handler_.report_failed(id, false);
    }
    void report_served(std::uint32_t id, std::int32_t position) override
    {
        count_report(id);
        check_raw_file(id, position);
        handler_.report_served(id, position);
    }
    void report_covered(std::uint32_t id, std::uint32_t covering_id) override
    {
        count_report(id);
        check_covering(id, covering_id);
        handler_.report_covered(id, covering_id);
    }

  private:
    void count_report(std::uint32_t id)
    {
        const auto sent = requests_.find(id);
        const std::size_t forwards = sent == requests_.end() ? 0 : sent->second.size();
        if (++reports_[id] > forwards)
            fail("request " + std::to_string(id) + " reported " + std::to_string(reports_[id]) +
                 " times, forwarded " + std::to_string(forwards));
    }

    void check_session_folders() const
    {
        const file_system folders;
        for (auto [kind, dir] : {std::pair{"img", folders.img_dir()},
                                 {"jpg", folders.jpg_dir()},
                                 {"avi", folders.avi_dir()}}) {
            if (dir.parent_path() != data_root_ / kind || !std::filesystem::is_directory(dir))
                fail(std::string("session folder ") + dir.string() + " is not one folder below " +
                     (data_root_ / kind).string());
        }
    }

    void check_raw_file(std::uint32_t id, std::int32_t position) const
    {
        std::filesystem::path path;
        if (!image_file_name::raw_path(id, path))
            fail("served request " + std::to_string(id) + " has no raw file name");
        img_file_header header;
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(&header), sizeof header))
            fail("served request " + std::to_string(id) + " has no raw file " + path.string());
        const auto start = static_cast<std::int32_t>(static_cast<std::uint32_t>(position) -
                                                     static_cast<std::uint32_t>(half_image));
        bool side_forwarded = false;
        for (const forwarded& f : requests_.at(id))
            side_forwarded = side_forwarded || (header.side != 0) == f.first_camera;
        if (header.id != id || header.start_position != start || !side_forwarded ||
            header.width != img_file_header::image_width ||
            header.height != image_request_server::image_units)
            fail("raw file of served request " + std::to_string(id) + " at " +
                 std::to_string(position) + " holds id " + std::to_string(header.id) + " from " +
                 std::to_string(header.start_position) + ", side " + std::to_string(header.side) +
                 ", " + std::to_string(header.width) + " x " + std::to_string(header.height));
    }

    // The covered centre lies in the covering request's window (less than an image long)
    // around its centre, and each centre lies within its request's length of its position.
    void check_covering(std::uint32_t id, std::uint32_t covering_id) const
    {
        const auto covering = requests_.find(covering_id);
        if (covering != requests_.end())
            for (const forwarded& c : covering->second)
                for (const forwarded& r : requests_.at(id))
                    if (c.first_camera == r.first_camera &&
                        distance(c.position, r.position) <=
                            image_request_server::image_units + std::int64_t{c.length} + r.length)
                        return;
        fail("request " + std::to_string(id) + " reported covered by " +
             std::to_string(covering_id) + ", which is no near request on its camera");
    }

    protocol_handler& handler_;
    image_request_server& server_;
    proxy_grabber& first_;
    proxy_grabber& second_;
    std::filesystem::path data_root_;
    std::map<std::uint32_t, std::vector<forwarded>> requests_;
    std::map<std::uint32_t, std::size_t> reports_;
};

// The settings every input starts from, and the two track rings, made once: a ring's memory
// is mapped and touched only once per process, and each input resets it.
struct station_settings
{
    station_settings()
    {
        // The server reads its registry value: never the user's.
        ::setenv("XDG_CONFIG_HOME", (fuzz::scratch_folder() / "config").c_str(), 1);
        encoder_settings::global().set_standard(true);
        encoder_settings::global().set_ppi(ppi);
        encoder_settings::global().set_res_reduction_factor(reduction);
    }
};

struct track_rings
{
    station_settings settings;
    test_grabber first;
    test_grabber second;
};

track_rings& rings()
{
    static track_rings made;
    return made;
}

// One input's station, on its own data volume in the scratch folder.
class session_world
{
  public:
    session_world()
    {
        simulated_board::instance().power_on();
        camera_trigger_2().configure(frame_lines, 10);
        frame_.resize({img_file_header::image_width, frame_lines});
        for (auto [ring, proxy] :
             {std::pair{&rings().first, &first_}, {&rings().second, &second_}}) {
            ring->set_ppi(ppi);
            ring->reset();
            proxy->set_target(ring);
        }
        server_.attach_grabber(&first_, 1);
        server_.attach_grabber(&second_, 0);
        handler_.set_listener(&bridge_);
        handler_.enable();
        handler_.set_key(1);
        report_cmd::set_target(&station_);
    }
    ~session_world()
    {
        report_cmd::clear_target();
        server_.stop();
        first_.set_target(nullptr);
        second_.set_target(nullptr);
    }
    session_world(const session_world&) = delete;
    session_world& operator=(const session_world&) = delete;

    void host_bytes(const std::uint8_t* data, std::size_t length)
    {
        static const char none = 0;
        handler_.on_data(length > 0 ? reinterpret_cast<const char*>(data) : &none,
                         static_cast<std::int32_t>(length), 1);
        handler_.process_input();
    }

    void frames(std::uint32_t count, std::int32_t move)
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            simulated_board::instance().move_encoder(move);
            std::memset(frame_.data(), static_cast<int>(fed_ & 0x7F),
                        std::size_t{img_file_header::image_width} * frame_lines);
            first_.add_frame(frame_);
            second_.add_frame(frame_);
            ++fed_;
        }
    }

    void poll()
    {
        server_.poll_mergers();
        server_.poll_mergers();
        // A pass blocks while nothing waits: only with something deferred. It also sleeps
        // until a camera changes once it has found its head waiting, which on this one thread
        // would be for ever: each step counts as a change on both cameras.
        if (server_.deferred_count() > 0) {
            first_.changes().fire();
            second_.changes().fire();
            server_.serve_requests();
        }
    }

  private:
    static std::filesystem::path volume()
    {
        const std::filesystem::path v = fuzz::scratch_folder() / "volume";
        std::error_code ec;
        std::filesystem::remove_all(v, ec);
        std::filesystem::create_directories(v, ec);
        return v;
    }

    image_buffer_registry images_;
    process_global<stored_frame_registry> stored_;
    process_global<adjust_image_proxy> offset_;
    locked_global<camera_trigger> trigger_;
    std::filesystem::path volume_ = volume();
    locked_global<file_system_imp> folders_{files::volume_list{{"QSTOR", volume_}},
                                            fuzz::scratch_folder() / "bin" / "Kelvane"};
    proxy_grabber first_;
    proxy_grabber second_;
    image_request_server server_;
    host_test::counting_link link_;
    protocol_handler handler_{&link_, [] { return std::uint64_t{1000}; }};
    session_station station_{handler_, server_, first_, second_, volume_ / "QuorinData"};
    acq_bridge bridge_{&station_};
    mem_2D_buf frame_;
    std::uint32_t fed_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    rings();
    fuzz::chunk_registry();
    session_world world;
    static constexpr std::int32_t moves[] = {encoder_per_frame, -encoder_per_frame, 0};
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t step = data[at++];
        switch (step % 4) {
        case 0: {
            if (at >= size)
                return 0;
            const std::size_t n = std::min<std::size_t>(size - at - 1, data[at] + 1u);
            if (n == 0)
                return 0;
            world.host_bytes(data + at + 1, n);
            at += 1 + n;
            break;
        }
        case 1:
            if (at >= size)
                return 0;
            world.frames(1 + data[at] % 32, moves[(data[at] / 32) % 3]);
            ++at;
            break;
        case 2:
            world.poll();
            break;
        default:
            world.host_bytes(data, 0);
            break;
        }
    }
    return 0;
}
