// Fakes for the decorator tests: an insertion stream that records the slot and
// value of every call, and an extraction stream that hands out a fixed value per
// slot (or throws a given code) and records the slot called.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "streams/in_stream_interface.h"
#include "streams/out_stream_interface.h"

// Floating-point values are recorded as their raw bits, to show byte reversal.
inline std::string described(const char* slot, unsigned long long bits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s:%llx", slot, bits);
    return text;
}

class recording_outstream : public out_stream_interface
{
  public:
    recording_outstream& operator<<(bool v) override { return record("bool", v); }
    recording_outstream& operator<<(unsigned int v) override { return record("uint", v); }
    recording_outstream& operator<<(char v) override
    {
        return record("char", static_cast<unsigned char>(v));
    }
    recording_outstream& operator<<(short v) override
    {
        return record("short", static_cast<unsigned short>(v));
    }
    recording_outstream& operator<<(int v) override
    {
        return record("int", static_cast<unsigned int>(v));
    }
    recording_outstream& operator<<(double v) override
    {
        return record("double", std::bit_cast<std::uint64_t>(v));
    }
    recording_outstream& operator<<(float v) override
    {
        return record("float", std::bit_cast<std::uint32_t>(v));
    }
    recording_outstream& operator<<(unsigned long v) override { return record("ulong", v); }
    recording_outstream& operator<<(long v) override
    {
        return record("long", static_cast<unsigned long>(v));
    }
    recording_outstream& operator<<(unsigned short v) override { return record("ushort", v); }
    recording_outstream& operator<<(unsigned char v) override { return record("uchar", v); }
    void skip(unsigned long n) override { record("skip", n); }

    // Every later call throws code instead of recording.
    void fail_with(std::uint32_t code) { failure_ = code; }
    const std::vector<std::string>& calls() const { return calls_; }

  private:
    recording_outstream& record(const char* slot, unsigned long long bits)
    {
        if (failure_)
            throw *failure_;
        calls_.push_back(described(slot, bits));
        return *this;
    }

    std::optional<std::uint32_t> failure_;
    std::vector<std::string> calls_;
};

class recording_instream : public in_stream_interface
{
  public:
    // The values handed out, one per slot, as a target in host order holds them.
    static constexpr unsigned int uint_value = 0x12345678u;
    static constexpr char char_value = 'k';
    static constexpr short short_value = 0x1234;
    static constexpr int int_value = 0x01020304;
    static constexpr double double_value = 1.0;
    static constexpr float float_value = 1.5f;
    static constexpr long long_value = 0x000000FFL;
    static constexpr unsigned long ulong_value = 0x000000FFul;
    static constexpr unsigned short ushort_value = 0x1630;
    static constexpr unsigned char uchar_value = 0xAB;

    recording_instream& operator>>(bool& v) override { return hand("bool", v, true); }
    recording_instream& operator>>(unsigned int& v) override { return hand("uint", v, uint_value); }
    recording_instream& operator>>(char& v) override { return hand("char", v, char_value); }
    recording_instream& operator>>(short& v) override { return hand("short", v, short_value); }
    recording_instream& operator>>(int& v) override { return hand("int", v, int_value); }
    recording_instream& operator>>(double& v) override { return hand("double", v, double_value); }
    recording_instream& operator>>(float& v) override { return hand("float", v, float_value); }
    recording_instream& operator>>(long& v) override { return hand("long", v, long_value); }
    recording_instream& operator>>(unsigned long& v) override
    {
        return hand("ulong", v, ulong_value);
    }
    recording_instream& operator>>(unsigned short& v) override
    {
        return hand("ushort", v, ushort_value);
    }
    recording_instream& operator>>(unsigned char& v) override
    {
        return hand("uchar", v, uchar_value);
    }
    void skip(unsigned long n) override
    {
        if (failure_)
            throw *failure_;
        calls_.push_back(described("skip", n));
    }

    // Every later call throws code and leaves the destination alone.
    void fail_with(std::uint32_t code) { failure_ = code; }
    const std::vector<std::string>& calls() const { return calls_; }

  private:
    template <typename T> recording_instream& hand(const char* slot, T& destination, T value)
    {
        if (failure_)
            throw *failure_;
        calls_.push_back(slot);
        destination = value;
        return *this;
    }

    std::optional<std::uint32_t> failure_;
    std::vector<std::string> calls_;
};
