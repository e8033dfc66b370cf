// Insertion stream that writes values in network (big-endian) byte order into a
// target stream that moves bytes in host order, in the station a stipple_outbuf.
// The target is borrowed; one thread at a time.
#pragma once

#include <memory>

#include "streams/out_stream_interface.h"
#include "streams/strova_export.h"

class outstream_decorator;
class null_outstream_decorator;
class swap_outstream;

class STROVA64_API network_outstream : public out_stream_interface
{
  public:
    network_outstream();
    explicit network_outstream(out_stream_interface& target);
    network_outstream(const network_outstream& other);
    // Takes over the other stream's target; keeps this stream's own decorator.
    network_outstream& operator=(const network_outstream& other);
    ~network_outstream() override;

    network_outstream& operator<<(bool value) override;
    network_outstream& operator<<(unsigned int value) override;
    network_outstream& operator<<(char value) override;
    network_outstream& operator<<(short value) override;
    network_outstream& operator<<(int value) override;
    network_outstream& operator<<(double value) override;
    network_outstream& operator<<(float value) override;
    network_outstream& operator<<(unsigned long value) override;
    network_outstream& operator<<(long value) override;
    network_outstream& operator<<(unsigned short value) override;
    network_outstream& operator<<(unsigned char value) override;
    void skip(unsigned long n) override;

    // Attaches or replaces the target; the caller keeps it alive.
    void set_stream(out_stream_interface& target);

  private:
    // Exactly one of the two exists, chosen by the host's byte order.
    std::unique_ptr<null_outstream_decorator> pass_;
    std::unique_ptr<swap_outstream> swap_;
    outstream_decorator* active_;
};
