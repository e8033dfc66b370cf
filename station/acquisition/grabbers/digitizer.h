// The frame source of one camera, feeding the grabber attached to it. start, stop and attach
// run on the camera chain's thread; deliver runs on the source's frame thread.
#pragma once

class _matrix_2D;
class grabber;

class digitizer
{
  public:
    virtual ~digitizer() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void attach_grabber(::grabber* target) = 0;
    virtual bool is_running() = 0;

    // Hands a valid frame to the attached grabber; nothing without one.
    void deliver(const _matrix_2D& frame);
    ::grabber* grabber() const { return grabber_; }
    void set_grabber(::grabber* target) { grabber_ = target; }

  private:
    ::grabber* grabber_ = nullptr; // not owned
};
