// Golden byte forms of one value per stream slot, in network and host order.
// The bytes were produced once by an independent encoder (Python's struct with
// ">?", ">I", ">b", ">h", ">i", ">d", ">f", ">H", ">B" and their "<" forms) and
// are kept here as they came out.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "streams/in_stream_interface.h"
#include "streams/out_stream_interface.h"

using byte_vector = std::vector<unsigned char>;

struct golden_value
{
    std::string name;
    std::function<void(out_stream_interface&)> write;
    // Reads one value of the row's type and tells whether it is the row's value,
    // bit for bit (so -0.1 and NaN-free floats compare exactly).
    std::function<bool(in_stream_interface&)> read_matches;
    byte_vector network;
    byte_vector host;
};

template <typename T>
golden_value golden(std::string name, T value, byte_vector network, byte_vector host)
{
    return {std::move(name), [value](out_stream_interface& out) { out << value; },
            [value](in_stream_interface& in) {
                T got{};
                in >> got;
                return std::memcmp(&got, &value, sizeof value) == 0;
            },
            std::move(network), std::move(host)};
}

inline std::vector<golden_value> golden_values()
{
    return {
        golden("BoolTrue", true, {0x01}, {0x01}),
        golden("BoolFalse", false, {0x00}, {0x00}),
        golden("UnsignedInt", 0x12345678u, {0x12, 0x34, 0x56, 0x78}, {0x78, 0x56, 0x34, 0x12}),
        golden("Char", static_cast<char>(-3), {0xFD}, {0xFD}),
        golden("Short", static_cast<short>(-2), {0xFF, 0xFE}, {0xFE, 0xFF}),
        golden("Int", -2, {0xFF, 0xFF, 0xFF, 0xFE}, {0xFE, 0xFF, 0xFF, 0xFF}),
        golden("DoubleOne", 1.0, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
        golden("DoubleFraction", -0.1, {0xBF, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A},
               {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0xBF}),
        golden("Float", 1.5f, {0x3F, 0xC0, 0x00, 0x00}, {0x00, 0x00, 0xC0, 0x3F}),
        golden("FloatNegative", -2.75f, {0xC0, 0x30, 0x00, 0x00}, {0x00, 0x00, 0x30, 0xC0}),
        golden("LongMinusOne", -1L, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}),
        golden("LongMin", -2147483648L, {0x80, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x80}),
        golden("LongPositive", 0x01020304L, {0x01, 0x02, 0x03, 0x04}, {0x04, 0x03, 0x02, 0x01}),
        golden("UnsignedLong", 256ul, {0x00, 0x00, 0x01, 0x00}, {0x00, 0x01, 0x00, 0x00}),
        golden("UnsignedLongHighBit", 0x89ABCDEFul, {0x89, 0xAB, 0xCD, 0xEF},
               {0xEF, 0xCD, 0xAB, 0x89}),
        golden("UnsignedLongMax", 0xFFFFFFFFul, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}),
        golden("UnsignedShort", static_cast<unsigned short>(0x1630), {0x16, 0x30}, {0x30, 0x16}),
        golden("UnsignedChar", static_cast<unsigned char>(0xAB), {0xAB}, {0xAB}),
    };
}

inline std::string golden_name(const testing::TestParamInfo<golden_value>& info)
{
    return info.param.name;
}
