// The main dialog with the process's own host thread, connecting to a listener on 127.0.0.1:
// the status panel follows the link. The link library reads its configuration once per
// process, so each case needs a process of its own (CTest runs every case so).
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ui/dialog_result.h"
#include "platform/ui/message_box.h"
#include "platform/ui/tests/gui_test_support.h"
#include "runtime/thread_engine.h"
#include "station/acquisition/controllers/tests/controller_fixture.h"
#include "station/core/images/dynamic_buff_proxy.h"
#include "station/host/binding/comm_controller.h"
#include "station/host/binding/tests/exe_link_config.h"
#include "station/host/thread/control_thread.h"
#include "station/host/thread/host_link.h"
#include "station/ui/look/dialog_texts.h"
#include "station/ui/maindlg/CKelvaneDlg.h"
#include "station/ui/maindlg/panel_rules.h"

// Fontconfig keeps caches for the life of the process, which LeakSanitizer reports at exit.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

// A TCP listener on a free port of 127.0.0.1 that takes one connection.
class listener
{
  public:
    listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 1);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~listener()
    {
        drop();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    // Waits up to 20 s for the station's connection.
    bool accept()
    {
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, 20000) != 1)
            return false;
        peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }
    void drop()
    {
        if (peer_ >= 0)
            ::close(peer_);
        peer_ = -1;
    }

  private:
    int fd_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
};

class MainDialogLinkTest : public controller_fixture
{
  protected:
    void SetUp() override
    {
        controller_fixture::SetUp();
        ::setenv("KELVANE_CAMERAS", "gige", 1);
        ::setenv("KELVANE_VOLUMES", ("QSTOR=" + (dir_ / "volume").string()).c_str(), 1);
        message_box::set_responder([](const message_box_request&) { return int(IDOK); });
        config_ = std::make_unique<host_test::exe_link_config>(
            host_test::exe_link_config::loopback(host_.port()));
    }
    void TearDown() override
    {
        if (dialog_) {
            dialog_->route_command(CKelvaneDlg::close_button_id);
            dialog_.reset();
        }
        config_.reset();
        message_box::set_responder({});
        ::unsetenv("KELVANE_CAMERAS");
        ::unsetenv("KELVANE_VOLUMES");
        controller_fixture::TearDown();
    }

    byte_buffer_registry byte_buffers_;
    comm_controller_global binding_;
    host_engine_global engine_;
    host_context_global context_;
    listener host_;
    std::unique_ptr<host_test::exe_link_config> config_;
    std::unique_ptr<CKelvaneDlg> dialog_;
};

// Catches a status panel that does not follow the host link: red before the host is there,
// green once it is connected, red again when the host goes.
TEST_F(MainDialogLinkTest, StatusPanelIsGreenWhileTheHostIsConnected)
{
    dialog_ = std::make_unique<CKelvaneDlg>();
    dialog_->begin();
    CKelvaneDlg& d = *dialog_;
    ASSERT_TRUE(d.started());
    ASSERT_TRUE(host_.accept());
    EXPECT_TRUE(process_until([&] {
        d.fire_timer(d.timer_id());
        return d.status_color() == panel_rules::panel_connected;
    }));
    EXPECT_EQ(d.status_text(), dialog_texts::string(119));
    host_.drop();
    EXPECT_TRUE(process_until([&] {
        d.fire_timer(d.timer_id());
        return d.status_color() == panel_rules::panel_disconnected;
    }));
}

// Catches a station that connects to its host before its system has started: the host logs
// in and starts its acquisition the moment it is connected, the station drops the start as
// it does every host operation before the system runs, the protocol acknowledges it all the
// same and the host then waits on track that never comes. Here the host's side acts at the
// moment of the connection, while the dialog is still in its start.
TEST_F(MainDialogLinkTest, HostThatStartsAtOnceOnConnectionGetsItsAcquisition)
{
    dialog_ = std::make_unique<CKelvaneDlg>();
    CKelvaneDlg& d = *dialog_;
    std::atomic<bool> connected{false};
    std::atomic<bool> started_on_connection{false};
    std::thread host([&] {
        if (!host_.accept())
            return;
        started_on_connection = d.started();
        // What the host thread does with the host's start_acquisition.
        d.start_acquisition(u"Link-start", false);
        connected = true;
    });
    d.begin();
    host.join();
    ASSERT_TRUE(connected) << "the station did not connect";
    EXPECT_TRUE(started_on_connection) << "the station connected before its system ran";
    EXPECT_TRUE(d.acquisition_active()) << "the host's start was dropped";
    EXPECT_TRUE(process_until([&] { return d.status() == 0; }));
}

} // namespace
