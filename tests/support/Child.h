#pragma once
// Runs a piece of a test in a child process: what it does to the process (limits, signals, memory)
// stays there, and an alarm ends it if it blocks or never ends, so the suite goes on.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace testing_support {

// The exit code `body` returns in a forked child, or minus the signal that ended the child
// (-SIGALRM: it ran past `seconds`).
inline int inChild(unsigned seconds, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1000;
    if (child == 0) {
        alarm(seconds);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace testing_support
