#include <map>
#include <optional>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/serial/tests/pty_pair.h"
#include "platform/serial/tty_opener.h"
#include "platform/serial/tty_port.h"

namespace {

const serial::port_timeouts camera_timeouts{50, 10, 50, 10, 50};

class TtyPortTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        port = serial::tty_port::open(pty.slave_path());
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(port->configure(camera_timeouts));
    }

    pty_pair pty;
    std::unique_ptr<serial::tty_port> port;
};

// Catches a port left in cooked mode, at another speed or with hardware flow control, which
// would mangle or hold back the camera query.
TEST_F(TtyPortTest, ConfiguresRaw9600EightNoneOne)
{
    termios tio{};
    ASSERT_EQ(::tcgetattr(port->fd(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B9600));
    EXPECT_EQ(::cfgetispeed(&tio), speed_t(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | IXON), 0u);
}

// Catches a descriptor that leaks into child processes or blocks its callers.
TEST_F(TtyPortTest, OpensCloseOnExecAndNonBlocking)
{
    EXPECT_NE(::fcntl(port->fd(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_NE(::fcntl(port->fd(), F_GETFL) & O_NONBLOCK, 0);
}

// Catches bytes lost or translated between the port and the far end, both ways.
TEST_F(TtyPortTest, CarriesBytesBothWaysUnchanged)
{
    EXPECT_EQ(port->write("gcv\n", 4), 4);
    EXPECT_EQ(pty.receive(4), "gcv\n");

    ASSERT_TRUE(pty.send("ok\r\n"));
    int waiting = 0;
    for (int tries = 0; tries < 1000 && waiting < 4; ++tries) {
        waiting = port->bytes_waiting();
        if (waiting < 4)
            ::usleep(10000);
    }
    ASSERT_EQ(waiting, 4);
    char buffer[16] = {};
    ASSERT_EQ(port->read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "ok\r\n");
}

// Catches a read that waits for ever when the camera sends nothing.
TEST_F(TtyPortTest, ReadOfSilentLineEndsWithNothing)
{
    char buffer[16];
    EXPECT_EQ(port->read(buffer, sizeof buffer), 0);
}

// Catches a write that blocks for ever when the far end never takes a byte: with the line's
// output suspended, the write must give up within its bound and report nothing written.
TEST_F(TtyPortTest, WriteToStoppedLineGivesUp)
{
    ASSERT_EQ(::tcflow(port->fd(), TCOOFF), 0);
    EXPECT_EQ(port->write("gcv\n", 4), 0);
    ASSERT_EQ(::tcflow(port->fd(), TCOON), 0);
    EXPECT_EQ(port->write("gcv\n", 4), 4);
    EXPECT_EQ(pty.receive(4), "gcv\n");
}

// Catches a second process taking a port the camera check holds.
TEST_F(TtyPortTest, SecondOpenIsRefusedUnlessPrivileged)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "exclusive mode does not bind the superuser";
    EXPECT_EQ(serial::tty_port::open(pty.slave_path()), nullptr);
}

// Catches a missing device that counts as an open port.
TEST(TtyOpenerTest, MissingDeviceGivesNoPort)
{
    serial::tty_opener opener(
        std::map<std::string, std::filesystem::path>{{"COM7", "/nonexistent/tty"}});
    EXPECT_EQ(opener.open("COM7"), nullptr);
}

struct device_case
{
    const char* label;
    const char* name;
    std::optional<std::string> device;
};

class TtyOpenerNameTest : public ::testing::TestWithParam<device_case>
{
};

// Catches port numbers off by one and names from the text catalogue that would open some other
// file.
TEST_P(TtyOpenerNameTest, MapsOnlyComNumbers)
{
    const serial::tty_opener opener;
    const auto device = opener.device_of(GetParam().name);
    if (GetParam().device) {
        ASSERT_TRUE(device.has_value());
        EXPECT_EQ(device->string(), *GetParam().device);
    } else {
        EXPECT_FALSE(device.has_value());
    }
}

const device_case device_cases[] = {
    {"Com1", "COM1", "/dev/ttyS0"},
    {"Com2", "COM2", "/dev/ttyS1"},
    {"Com256", "COM256", "/dev/ttyS255"},
    {"Com0", "COM0", std::nullopt},
    {"Com257", "COM257", std::nullopt},
    {"NoNumber", "COM", std::nullopt},
    {"LeadingZero", "COM01", std::nullopt},
    {"Negative", "COM-1", std::nullopt},
    {"TrailingPath", "COM1/../x", std::nullopt},
    {"PlainPath", "/etc/passwd", std::nullopt},
    {"Empty", "", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Names, TtyOpenerNameTest, ::testing::ValuesIn(device_cases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
