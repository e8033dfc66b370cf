// Runs a check as an ordinary user, in a child process that first gives up root (and with it
// every capability) for the user nobody when the suite runs as root, as it does in CI. Tests
// of what an ordinary user may do therefore run everywhere instead of being skipped for root.
// Call from the test's main thread while no other thread of the test runs.
#pragma once

#include <cerrno>
#include <cstdio>
#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace os_test {

// Exit codes of the child besides what the check returns.
inline constexpr int setup_refused = 124;    // `before` returned false
inline constexpr int cannot_drop_root = 125; // setgroups, setgid or setuid failed
inline constexpr int child_killed = 126;     // by a signal, e.g. its alarm

// The child's exit code: check's result, or one of the codes above. `before` runs in the child
// while it is still privileged (to set a resource limit, for example). The child's alarm ends
// a check that hangs.
inline int run_unprivileged(const std::function<int()>& check,
                            const std::function<bool()>& before = {})
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return cannot_drop_root;
    if (pid == 0) {
        ::alarm(120);
        if (before && !before())
            ::_exit(setup_refused);
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(cannot_drop_root);
        const int result = check();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return child_killed;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : child_killed;
}

} // namespace os_test
