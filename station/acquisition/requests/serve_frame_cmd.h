// A command of the request path over the request server that nothing constructs: it does
// nothing, and clone_win_th_cmd and get_signal stay abstract, so no object of it exists.
#pragma once

#include "runtime/win_th_cmd.h"

class image_request_server;

class serve_frame_cmd : public win_th_cmd
{
  public:
    // server is not owned.
    explicit serve_frame_cmd(image_request_server* server) : server_(server) {}
    ~serve_frame_cmd() override;

    // Does nothing; false.
    bool do_cmd() override;
    image_request_server* server() const { return server_; }

  private:
    image_request_server* server_;
};
