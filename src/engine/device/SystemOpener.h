#pragma once
// Starting the system's opener for a link (the desktop build): the program (xdg-open by default)
// is found on PATH and started with the link as its one argument through posix_spawnp, never
// through a shell, so no character of the link is interpreted. The child is not waited for;
// finished children are reaped at the next start.
#include <sys/types.h>
#include <string>

namespace engine {

// Returns the child's process id, or -1 (with `error` set) when it could not be started.
pid_t spawnOpener(const std::string& url, std::string* error = nullptr,
                  const std::string& program = "xdg-open");

}  // namespace engine
