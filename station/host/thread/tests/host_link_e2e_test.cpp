#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link/peltra.h"
#include "runtime/thread_engine.h"
#include "station/acquisition/requests/image_request.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/host/binding/comm_controller.h"
#include "station/host/binding/tests/exe_link_config.h"
#include "station/host/binding/tests/wait_for.h"
#include "station/host/clocksync/position_mapper_v1.h"
#include "station/host/protocol/acq_target.h"
#include "station/host/protocol/host_messages.h"
#include "station/host/thread/control_thread.h"
#include "station/host/thread/host_link.h"
#include "station/host/thread/tests/host_sim_process.h"

namespace {

using namespace std::chrono_literals;
using host_test::exe_link_config;
using host_test::host_sim_process;
using host_test::wait_for;

// The main dialog's part: answers image requests with reports from a worker thread, a status
// request with its own count, and clock samples through the station's position mapper.
class fake_station : public acq_target
{
  public:
    ~fake_station() override { join_workers(); }

    void host_reset() override
    {
        ++resets;
        mapper.reset();
    }
    void report_status(std::int32_t, std::uint32_t) override
    {
        link.load()->report_status(4242, mapper.elapsed_ms());
    }
    bool map_position(msg_position_sync* body) override { return mapper.sync_clock(&body->clock); }
    void request_display(std::uint32_t) override {}
    void stop_acquisition() override { record("stop"); }
    void set_simulation(bool on) override { record(on ? "simulation on" : "simulation off"); }
    void request_image(image_request* r, std::uint32_t, bool) override
    {
        const image_request request = *r;
        record("image " + std::to_string(request.id) + " side " + std::to_string(request.side));
        std::lock_guard<std::mutex> lock(mutex_);
        workers_.emplace_back([this, request] {
            if (request.id % 3 == 0)
                link.load()->report_failed(request.id);
            else if (request.id % 3 == 1)
                link.load()->report_served(request.id, request.position);
            else
                link.load()->report_covered(request.id, request.id - 1);
        });
    }
    void start_acquisition(const char16_t* name, bool run_direct) override
    {
        std::string ascii;
        for (const char16_t* p = name; *p; ++p)
            ascii.push_back(char(*p));
        record("start " + ascii + (run_direct ? " run" : ""));
        mapper.set_enabled(true);
    }
    void set_line_scale(float) override {}

    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    void join_workers()
    {
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            workers.swap(workers_);
        }
        for (std::thread& w : workers)
            w.join();
    }

    std::atomic<host_link*> link{nullptr};
    position_mapper_v1 mapper;
    std::atomic<int> resets{0};

  private:
    void record(std::string s)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(s));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::thread> workers_;
};

// The link library reads its configuration once per process, so each case needs a process of
// its own (CTest runs every case so); the simulator's port differs from case to case.
class HostLinkEndToEndTest : public ::testing::Test
{
  protected:
    void start_station()
    {
        link_ = std::make_unique<host_link>(&station_, engine_, context_);
        station_.link = link_.get();
    }
    void stop_station()
    {
        if (!link_)
            return;
        link_->stop();
        link_.reset();
        station_.join_workers();
    }
    void TearDown() override { stop_station(); }

    // Sends one command to the host and expects it to succeed.
    void host(const std::string& line)
    {
        const std::string answer = sim_.command(line);
        ASSERT_EQ(answer.rfind("ok", 0), 0u) << line << ": " << answer;
    }

    byte_buffer_registry registry_;
    comm_controller_global binding_;
    host_sim_process sim_{HOST_SIM};
    exe_link_config cfg_{exe_link_config::loopback(sim_.port())};
    std::atomic<std::uint64_t> now_{1000};
    fake_station station_;
    thread_engine engine_;
    control_thread context_{nullptr, [this] { return now_.load(); }};
    std::unique_ptr<host_link> link_;
};

// Catches any break in the session as a host sees it: replies, reports, states and their
// layouts, over a real connection, checked by a host written from the message table alone.
TEST_F(HostLinkEndToEndTest, FullSessionAgainstHostSimulator)
{
    ASSERT_NE(sim_.port(), 0);
    start_station();
    host("accept");
    host("send keep_alive");
    host("expect not_logged_in session=9");
    host("send login session=3");
    host("expect login_reply w1=1 w2=2 w3=9 w4=9");
    host("send inventory_request");
    host("expect inventory count=1 first=1 entries=0,0,0,0,0,0");
    host("send image_request id=1 position=5");
    host("expect image_failed id=1 a=1 b=2");
    host("send status count=1 clock=2");
    host("expect rejected one=1 id=0x4000");
    host("send ready");
    host("send image_request id=2 position=5");
    host("expect image_failed id=2 a=1 b=2");
    host("send start_acquisition name=Run-01");
    host("expect start_acquisition_ack value=0");
    host("send image_request id=4 position=1000 length=384 flags=0");
    host("expect image_served id=4 position=1000");
    host("send image_request id=5 position=2000 length=384 flags=1 long=1 extra=77");
    host("expect image_covered six=6 id=5 covering=4");
    host("send image_request id=6 position=3000 length=384");
    host("expect image_failed id=6 a=1 b=4");
    host("send status count=100 clock=5000");
    host("expect status count=4242");
    host("send position_sync clock=123 flag=0");
    host("expect position_sync flag=1");
    host("send simulation_on");
    host("expect simulation_on_ack");
    host("send simulation_off");
    host("expect simulation_off_ack");
    host("send link_check");
    host("expect link_check_reply");
    EXPECT_TRUE(link_->is_connected());
    // 30 s of quiet on the station's clock bring one keep-alive, then nothing for a while.
    now_ += 30001;
    host("expect keep_alive timeout=10");
    host("quiet 1200");
    host("send keep_alive_reply");
    host("send stop_acquisition");
    host("expect stop_acquisition_ack");
    EXPECT_EQ(station_.calls(), (std::vector<std::string>{
                                    "start Run-01", "image 4 side 1", "image 5 side 0",
                                    "image 6 side 1", "simulation on", "simulation off", "stop"}));
    EXPECT_EQ(station_.resets.load(), 0);
}

// Catches a session or acquisition ended by a brief break of the connection (the station
// reconnects within milliseconds, long before a link check could find the link down), and
// the gone connection's half message glued to the new connection's bytes.
TEST_F(HostLinkEndToEndTest, HostReconnectKeepsSessionAndAcquisition)
{
    start_station();
    host("accept");
    host("send login session=3");
    host("expect login_reply");
    host("send ready");
    host("send start_run name=R");
    host("expect start_run_ack value=0");
    // Half a message, then the host goes away and comes straight back.
    host("send raw hex=000c0003");
    host("close");
    host("accept");
    host("send keep_alive");
    host("expect keep_alive_reply");
    host("send status count=1 clock=2");
    host("expect status count=4242");
    host("send image_request id=7 position=4000 length=384");
    host("expect image_served id=7 position=4000");
    // Still logged in: a second login is refused as in any logged-in state.
    host("send login session=4");
    host("expect rejected one=1 id=0x0010");
    // Give the link checks time to run on the new connection.
    host("quiet 1200");
    EXPECT_EQ(station_.resets.load(), 0);
    EXPECT_EQ(station_.calls(), (std::vector<std::string>{"start R run", "image 7 side 1"}));
    EXPECT_EQ(context_.session_state().state(), 5u);
    EXPECT_TRUE(link_->is_connected());
}

// Catches a host thread that does not end, or that leaves the link open, on stop.
TEST_F(HostLinkEndToEndTest, StopEndsThreadAndClosesLink)
{
    start_station();
    host("accept");
    host("send login session=3");
    host("expect login_reply");
    stop_station();
    EXPECT_EQ(context_.link_state(), control_thread::ended);
    EXPECT_FALSE(engine_.running());
    EXPECT_TRUE(service_init([](const char*, int, int) {}, false)) << "the link stayed open";
    service_close();
}

// Catches a system start that hangs or a stop that fails when the link cannot be opened.
TEST_F(HostLinkEndToEndTest, LinkThatCannotOpenEndsHostThreadAtOnce)
{
    ASSERT_TRUE(service_init([](const char*, int, int) {}, false));
    start_station();
    ASSERT_TRUE(wait_for([&] { return !engine_.running(); }));
    EXPECT_EQ(context_.link_state(), control_thread::ended);
    EXPECT_FALSE(link_->is_connected());
    stop_station();
    service_close();
}

// Catches a link state that stays up when the host never answers.
TEST_F(HostLinkEndToEndTest, LinkCheckWithoutHostReportsDown)
{
    start_station();
    ASSERT_TRUE(wait_for([&] { return context_.link_state() == control_thread::down; }));
    EXPECT_FALSE(link_->is_connected());
}

} // namespace
