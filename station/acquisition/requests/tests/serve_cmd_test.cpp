#include <type_traits>

#include <gtest/gtest.h>

#include "runtime/win_sig.h"
#include "station/acquisition/requests/serve_frame_cmd.h"
#include "station/acquisition/requests/serve_request_cmd.h"

namespace {

template <class Base> class concrete_serve_cmd : public Base
{
  public:
    using Base::Base;
    win_th_cmd* clone_win_th_cmd() const override { return new concrete_serve_cmd(*this); }
    const win_sig_base& get_signal() const override
    {
        static win_sig sig;
        return sig;
    }
};

} // namespace

// Catches the two placeholder commands becoming constructible on their own.
TEST(ServeCmdTest, BothAreAbstract)
{
    EXPECT_TRUE(std::is_abstract_v<serve_frame_cmd>);
    EXPECT_TRUE(std::is_abstract_v<serve_request_cmd>);
}

// Catches a placeholder that does work or reports success when run.
TEST(ServeCmdTest, DoCmdDoesNothingAndFails)
{
    auto* server = reinterpret_cast<image_request_server*>(0x1000);
    concrete_serve_cmd<serve_frame_cmd> frame(server);
    concrete_serve_cmd<serve_request_cmd> request(server);
    EXPECT_FALSE(frame.do_cmd());
    EXPECT_FALSE(request.do_cmd());
    EXPECT_EQ(frame.server(), server);
    EXPECT_EQ(request.server(), server);
}
