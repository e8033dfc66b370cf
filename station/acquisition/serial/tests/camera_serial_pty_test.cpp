#include <atomic>
#include <map>
#include <string>
#include <thread>

#include <termios.h>

#include <gtest/gtest.h>

#include "platform/serial/tests/pty_pair.h"
#include "platform/serial/tty_opener.h"
#include "station/acquisition/serial/camera_serial.h"
#include "station/acquisition/serial/tests/serial_test_support.h"

namespace {

class CameraSerialPtyTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()); }

    serial_environment environment{"<COMPorts><Camera1>1</Camera1></COMPorts>"};
    pty_pair pty;
};

// Catches a query that reaches a real line with other bytes or line settings, and an answer
// that a real tty delivers but the check does not see.
TEST_F(CameraSerialPtyTest, CameraOnRealLineReceivesQueryAndAnswers)
{
    serial::tty_opener opener(
        std::map<std::string, std::filesystem::path>{{"COM1", pty.slave_path()}});
    std::string received;
    std::thread camera([&] {
        received = pty.receive(4);
        pty.send("KV-1.2\r\n");
    });
    camera_serial cameras(environment.config(), opener);
    const bool answered = cameras.check_camera(cameras.camera1_port());
    camera.join();

    EXPECT_TRUE(answered);
    EXPECT_EQ(received, "gcv\n");
    EXPECT_TRUE(environment.sink().texts.empty());

    // The master reports the slave's settings.
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.master(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
}

// Catches a silent camera on a real line hanging the check instead of ending in the message.
TEST_F(CameraSerialPtyTest, SilentCameraOnRealLineFailsWithMessage)
{
    serial::tty_opener opener(
        std::map<std::string, std::filesystem::path>{{"COM1", pty.slave_path()}});
    camera_serial cameras(environment.config(), opener);
    EXPECT_FALSE(cameras.check_camera(1));
    EXPECT_EQ(pty.receive(4), "gcv\n");
    EXPECT_EQ(environment.sink().texts,
              std::vector<std::string>{"No answer from the camera on COM1."});
}

} // namespace
