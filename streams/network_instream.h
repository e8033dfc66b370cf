// Extraction stream that reads values in network (big-endian) byte order from a
// target stream that moves bytes in host order, in the station a stipple_inbuf.
// The target is borrowed; one thread at a time.
#pragma once

#include <memory>

#include "streams/in_stream_interface.h"
#include "streams/strova_export.h"

class instream_decorator;
class null_instream_decorator;
class swap_instream;

class STROVA64_API network_instream : public in_stream_interface
{
  public:
    network_instream();
    explicit network_instream(in_stream_interface& target);
    network_instream(const network_instream& other);
    // Takes over the other stream's target; keeps this stream's own decorator.
    network_instream& operator=(const network_instream& other);
    ~network_instream() override;

    network_instream& operator>>(bool& value) override;
    network_instream& operator>>(unsigned int& value) override;
    network_instream& operator>>(char& value) override;
    network_instream& operator>>(short& value) override;
    network_instream& operator>>(int& value) override;
    network_instream& operator>>(double& value) override;
    network_instream& operator>>(float& value) override;
    network_instream& operator>>(long& value) override;
    network_instream& operator>>(unsigned long& value) override;
    network_instream& operator>>(unsigned short& value) override;
    network_instream& operator>>(unsigned char& value) override;
    void skip(unsigned long n) override;

    // Attaches or replaces the target; the caller keeps it alive.
    virtual void set_stream(in_stream_interface& target);

  private:
    // Exactly one of the two exists, chosen by the host's byte order.
    std::unique_ptr<null_instream_decorator> pass_;
    std::unique_ptr<swap_instream> swap_;
    instream_decorator* active_;
};
