#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/serial/scripted_opener.h"
#include "station/acquisition/serial/camera_serial.h"
#include "station/acquisition/serial/tests/serial_test_support.h"

namespace {

const char* const both_ports = "<COMPorts><Camera1>1</Camera1><Camera2>2</Camera2></COMPorts>";

serial::port_script answers(std::vector<std::size_t> arrivals)
{
    serial::port_script script;
    script.arrivals = std::move(arrivals);
    return script;
}

serial::port_script deaf(std::vector<std::size_t> arrivals = {})
{
    serial::port_script script = answers(std::move(arrivals));
    script.takes_bytes = false;
    return script;
}

struct check_case
{
    const char* label;
    std::optional<serial::port_script> camera1;
    std::optional<serial::port_script> camera2;
    bool result;
    std::vector<std::string> opened;
    // The port names the operator is told about, in order.
    std::vector<std::string> boxes;
    // The counts of camera 1's reads.
    std::vector<int> camera1_reads;
};

class CameraSerialCheckTest : public ::testing::TestWithParam<check_case>
{
  protected:
    serial_environment environment{both_ports};
    serial::scripted_opener opener;
};

// Catches a wrong check sequence: a second camera checked after the first failed, a retry
// count off by one, a long answer read past the buffer, a missing or extra operator message,
// and a write that waits for ever or stops the retries.
TEST_P(CameraSerialCheckTest, ChecksCamerasInOrder)
{
    const check_case& c = GetParam();
    if (c.camera1)
        opener.script("COM1", *c.camera1);
    if (c.camera2)
        opener.script("COM2", *c.camera2);
    camera_serial cameras(environment.config(), opener);

    EXPECT_EQ(cameras.check_cameras(), c.result);

    EXPECT_EQ(opener.opened(), c.opened);
    std::vector<std::string> expected_texts;
    for (const std::string& name : c.boxes)
        expected_texts.push_back("No answer from the camera on " + name + ".");
    EXPECT_EQ(environment.sink().texts, expected_texts);
    EXPECT_EQ(environment.sink().errors, static_cast<int>(expected_texts.size()));
    for (const std::string& caption : environment.sink().captions)
        EXPECT_EQ(caption, "Cameras");
    if (!opener.ports().empty() && opener.ports()[0]->name == "COM1") {
        EXPECT_EQ(opener.ports()[0]->reads, c.camera1_reads);
    }
}

const check_case check_cases[] = {
    {"BothAnswer", answers({4}), answers({4}), true, {"COM1", "COM2"}, {}, {4}},
    {"AnswerOnSecondRetry", answers({0, 0, 5}), answers({1}), true, {"COM1", "COM2"}, {}, {5}},
    {"AnswerOnLastRetry", answers({0, 0, 0, 2}), answers({1}), true, {"COM1", "COM2"}, {}, {2}},
    {"SilentAfterAllRetries",
     answers({0, 0, 0, 0, 9}),
     answers({1}),
     false,
     {"COM1"},
     {"COM1"},
     {}},
    {"LongAnswerReadInOneBuffer",
     answers({3000}),
     answers({1}),
     true,
     {"COM1", "COM2"},
     {},
     {2048}},
    {"SecondCameraMissing", answers({4}), std::nullopt, false, {"COM1", "COM2"}, {"COM2"}, {4}},
    {"SecondCameraSilent", answers({4}), answers({}), false, {"COM1", "COM2"}, {"COM2"}, {4}},
    {"FirstCameraMissing", std::nullopt, answers({4}), false, {"COM1"}, {"COM1"}, {}},
    {"LineNeverTakesAByte", deaf(), answers({4}), false, {"COM1"}, {"COM1"}, {}},
    {"AnswerDespiteRefusedWrite", deaf({3}), answers({4}), true, {"COM1", "COM2"}, {}, {3}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, CameraSerialCheckTest, ::testing::ValuesIn(check_cases),
                         [](const auto& info) { return std::string(info.param.label); });

class CameraSerialTest : public ::testing::Test
{
  protected:
    serial_environment environment{both_ports};
    serial::scripted_opener opener;
};

// Catches a query sent with other bytes, without RTS raised around it, or a port set up with
// other transfer bounds than the camera line's.
TEST_F(CameraSerialTest, SendsQueryWithRtsRaisedAndCameraTimeouts)
{
    opener.script("COM1", answers({4}));
    opener.script("COM2", answers({4}));
    camera_serial cameras(environment.config(), opener);
    ASSERT_TRUE(cameras.check_cameras());

    for (const auto& port : opener.ports()) {
        EXPECT_EQ(port->written, "gcv\n");
        EXPECT_EQ(port->rts, (std::vector<bool>{true, false}));
        EXPECT_EQ(port->timeouts.read_interval, 50u);
        EXPECT_EQ(port->timeouts.read_multiplier, 10u);
        EXPECT_EQ(port->timeouts.read_constant, 50u);
        EXPECT_EQ(port->timeouts.write_multiplier, 10u);
        EXPECT_EQ(port->timeouts.write_constant, 50u);
    }
}

// Catches two ports held at once: camera 1's port must be closed when camera 2's opens, and
// the last port stays open until the check object goes.
TEST_F(CameraSerialTest, HoldsOnePortAtATime)
{
    opener.script("COM1", answers({4}));
    opener.script("COM2", answers({4}));
    {
        camera_serial cameras(environment.config(), opener);
        ASSERT_TRUE(cameras.check_cameras());
        ASSERT_EQ(opener.ports().size(), 2u);
        EXPECT_TRUE(opener.ports()[0]->closed);
        EXPECT_FALSE(opener.ports()[1]->closed);
        EXPECT_TRUE(cameras.port_open());
    }
    EXPECT_TRUE(opener.ports()[1]->closed);
}

// Catches a line that never takes a byte holding the check beyond the write's bound: the write
// waits out 50 + 4 × 10 ms once, and the check ends with the operator message.
TEST_F(CameraSerialTest, DeafLineWaitsOutOnlyTheWriteBound)
{
    opener.script("COM1", deaf());
    camera_serial cameras(environment.config(), opener);
    EXPECT_FALSE(cameras.check_camera(1));
    ASSERT_EQ(opener.ports().size(), 1u);
    EXPECT_EQ(opener.ports()[0]->write_waits, std::vector<std::uint32_t>{90});
    EXPECT_EQ(opener.ports()[0]->waiting_looks, 3);
    EXPECT_EQ(environment.sink().texts.size(), 1u);
}

// Catches a port that opened but refused its set-up being treated as no port.
TEST_F(CameraSerialTest, PortThatRefusesSetUpIsStillQueried)
{
    serial::port_script script = answers({4});
    script.configure_ok = false;
    opener.script("COM1", script);
    camera_serial cameras(environment.config(), opener);
    EXPECT_FALSE(cameras.open_port("COM1"));
    EXPECT_TRUE(cameras.port_open());
    EXPECT_TRUE(cameras.check_camera(1));
}

// Catches a send or receive without an open port that does not open the named port first.
TEST_F(CameraSerialTest, SendAndReceiveOpenThePortWhenNoneIsOpen)
{
    opener.script("COM1", answers({7}));
    camera_serial cameras(environment.config(), opener);
    EXPECT_TRUE(cameras.send("COM1", "abc"));
    cameras.close_port();
    EXPECT_EQ(cameras.receive("COM1"), 7);
    EXPECT_EQ(opener.opened(), (std::vector<std::string>{"COM1", "COM1"}));
    cameras.close_port();
    EXPECT_FALSE(cameras.send("COM9", "abc"));
    EXPECT_EQ(cameras.receive("COM9"), 0);
}

// Catches RTS lowered before the output drained, and a collect that stops at the first answer
// chunk or reports failure after an answer.
TEST_F(CameraSerialTest, SendAndCollectDrainsThenGathersTheWholeAnswer)
{
    opener.script("COM1", answers({0, 3, 2, 0}));
    camera_serial cameras(environment.config(), opener);
    EXPECT_TRUE(cameras.send_and_collect("COM1", "gcv\n"));
    const auto& port = *opener.ports()[0];
    EXPECT_EQ(port.drains, 1);
    EXPECT_EQ(port.rts, (std::vector<bool>{true, false}));
    EXPECT_EQ(port.reads, (std::vector<int>{3, 2}));
    EXPECT_EQ(port.waiting_looks, 4);
}

// Catches a collect that reports success, or gives up early, on a camera that never answers.
TEST_F(CameraSerialTest, CollectGivesUpAfterTenTries)
{
    opener.script("COM1", answers({}));
    camera_serial cameras(environment.config(), opener);
    EXPECT_FALSE(cameras.collect("COM1"));
    EXPECT_EQ(opener.ports()[0]->waiting_looks, 10);
}

// Catches port numbers read from the wrong elements, or defaults other than 0 without the
// section; port 0 must fail like a port that cannot be opened.
TEST(CameraSerialConfigTest, ReadsPortsOrFallsBackToZero)
{
    serial::scripted_opener opener;
    {
        serial_environment environment(
            "<COMPorts><Camera2>4</Camera2><Camera1>3</Camera1></COMPorts>");
        camera_serial cameras(environment.config(), opener);
        EXPECT_EQ(cameras.camera1_port(), 3u);
        EXPECT_EQ(cameras.camera2_port(), 4u);
    }
    serial_environment environment("<Encoder><PPI>96</PPI></Encoder>");
    camera_serial cameras(environment.config(), opener);
    EXPECT_EQ(cameras.camera1_port(), 0u);
    EXPECT_EQ(cameras.camera2_port(), 0u);
    EXPECT_FALSE(cameras.check_cameras());
    EXPECT_EQ(opener.opened(), std::vector<std::string>{"COM0"});
    EXPECT_EQ(environment.sink().texts,
              std::vector<std::string>{"No answer from the camera on COM0."});
}

} // namespace
