#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "link/peltra.h"

namespace {

struct pipe_closer
{
    void operator()(FILE* f) const { pclose(f); }
};

std::string run(const std::string& command)
{
    std::unique_ptr<FILE, pipe_closer> p(popen(command.c_str(), "r"));
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = std::fread(buf, 1, sizeof(buf), p.get())) > 0)
        out.append(buf, n);
    return out;
}

// Catches the shared library exporting more than its eight functions (template instances,
// the socket layer) or losing one of them.
TEST(PeltraExportsTest, ExactlyTheEightFunctions)
{
    std::istringstream lines(run("nm -D --defined-only " PELTRA64_FILE));
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        std::string address, type, name;
        std::istringstream(line) >> address >> type >> name;
        if (!name.empty())
            names.insert(name);
    }
    std::set<std::string> expected = {"channel_close",          "channel_open", "channel_send",
                                      "is_connected",           "is_valid",     "service_close",
                                      "service_get_last_error", "service_init"};
    EXPECT_EQ(names, expected);
}

// Catches the library depending on another library of the station.
TEST(PeltraExportsTest, LinksNothingOfTheStation)
{
    std::string needed = run("readelf -d " PELTRA64_FILE);
    ASSERT_NE(needed.find("NEEDED"), std::string::npos);
    EXPECT_EQ(needed.find("Tholm64"), std::string::npos);
    EXPECT_EQ(needed.find("strova64"), std::string::npos);
}

void ignore(const char*, int, int) {}

// Catches keys that do not start at 1 in a process or restart after the library is closed.
TEST(PeltraExportsTest, KeysOneTwoThreeThroughTheLibrary)
{
    ASSERT_TRUE(service_init(&ignore, false));
    EXPECT_EQ(channel_open(), 1u);
    EXPECT_EQ(channel_open(), 2u);
    EXPECT_EQ(service_close(), 2u);
    ASSERT_TRUE(service_init(&ignore, false));
    EXPECT_EQ(channel_open(), 3u);
    EXPECT_EQ(service_close(), 1u);
}

} // namespace
