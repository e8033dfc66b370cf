// A command meant to hand a waiting frame to the request server from a command processor. It
// does nothing: the request path serves directly, so this stays an abstract base with no
// derived class; clone_win_th_cmd and get_signal are left to one.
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
