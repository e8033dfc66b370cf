/*
 * Runs a Python script as a child process and talks to it in text lines over two pipes. The
 * constructor reads the child's first line for the port; each command then writes one line and
 * blocks for one answer line.
 */
#include "station/host/thread/tests/host_sim_process.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host_test {

host_sim_process::host_sim_process(const std::string& script)
{
    int in_pipe[2];
    int out_pipe[2];
    // O_CLOEXEC drops the original pipe ends at exec, while the dup2 copies stay open; a write end
    // left in the child would hide end of input from it.
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::execl("/usr/bin/python3", "python3", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    to_child_ = ::fdopen(in_pipe[1], "w");
    from_child_ = ::fdopen(out_pipe[0], "r");
    const std::string first = read_line();
    // "port 5000" gives 5000; another first line leaves port_ at 0.
    if (first.rfind("port ", 0) == 0)
        port_ = std::uint16_t(std::atoi(first.c_str() + 5));
}

host_sim_process::~host_sim_process()
{
    if (to_child_) {
        std::fputs("quit\n", to_child_);
        std::fclose(to_child_);
    }
    if (from_child_)
        std::fclose(from_child_);
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string host_sim_process::command(const std::string& line)
{
    if (!to_child_)
        return "error no simulator";
    std::fputs((line + "\n").c_str(), to_child_);
    // Without the flush the line could stay buffered while read_line waits for its answer.
    std::fflush(to_child_);
    return read_line();
}

std::string host_sim_process::read_line()
{
    if (!from_child_)
        return "error no simulator";
    char buf[4096];
    if (!std::fgets(buf, sizeof buf, from_child_))
        return "error simulator ended";
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

} // namespace host_test
