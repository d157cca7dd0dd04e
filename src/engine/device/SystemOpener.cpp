/*
 * Starts the opener program as a child process and keeps its process id in one shared list, which
 * later starts sweep first so that finished children do not linger as zombies.
 */
#include "engine/device/SystemOpener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace engine {

namespace {
std::vector<pid_t>& children() {
    static std::vector<pid_t> c;
    return c;
}
void reapFinished() {
    auto& c = children();
    for (size_t i = 0; i < c.size();) {
        int status = 0;
        // Nonzero means reaped or failed (no such child, for instance). Either way the id is
        // dropped by moving the last one into its place, so `i` must not advance.
        if (waitpid(c[i], &status, WNOHANG) != 0) {
            c[i] = c.back();
            c.pop_back();
        } else {
            ++i;
        }
    }
}
}  // namespace

pid_t spawnOpener(const std::string& url, std::string* error, const std::string& program) {
    reapFinished();
    std::string prog = program;
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        if (error) *error = program + ": " + std::strerror(rc);
        return -1;
    }
    children().push_back(pid);
    return pid;
}

}  // namespace engine
