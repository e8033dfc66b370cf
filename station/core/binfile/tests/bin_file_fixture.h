// A fresh temporary folder per test, and the bytes of a file as a standard tool
// (od) reads them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/tests/scoped_test_folder.h"

class BinFileFixture : public testing::Test
{
  protected:
    std::filesystem::path file(const char* name) const { return folder_.path() / name; }

    // "od -An -v -tx1" of count bytes from offset, as the hexadecimal byte values.
    static std::vector<unsigned> od_bytes(const std::filesystem::path& path, long offset = 0,
                                          long count = -1)
    {
        std::string command = "od -An -v -tx1 -j " + std::to_string(offset);
        if (count >= 0)
            command += " -N " + std::to_string(count);
        command += " '" + path.string() + "'";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        std::vector<unsigned> values;
        unsigned value = 0;
        while (pipe && std::fscanf(pipe.get(), "%x", &value) == 1)
            values.push_back(value);
        return values;
    }

    scoped_test_folder folder_{"kelvane_binfile"};
};
