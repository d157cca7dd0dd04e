#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

const char* kindOf(mode_t mode) {
    return S_ISDIR(mode)    ? "a folder"
           : S_ISFIFO(mode) ? "a named pipe"
           : S_ISCHR(mode)  ? "a character device"
           : S_ISBLK(mode)  ? "a block device"
           : S_ISSOCK(mode) ? "a socket"
                            : "not a plain file";
}

// Closes the file however the read ends.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string readRegularFile(const std::string& path, std::size_t maxBytes) {
    // Opened without blocking, so that a named pipe nobody writes to is refused instead of waited on.
    const Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0) throw FileRefused(std::string("cannot read file: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        throw FileRefused(std::string("cannot read file: ") + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw FileRefused(std::string("not read: this is ") + kindOf(st.st_mode) +
                          ", and only regular files are read");
    auto tooLarge = [&](std::size_t size) {
        return FileRefused("not read: the file has " + std::to_string(size) + " bytes, more than the " +
                           std::to_string(maxBytes) + " such a file may have");
    };
    if (std::uint64_t(st.st_size) > maxBytes) throw tooLarge(std::size_t(st.st_size));
    std::string bytes;
    bytes.reserve(std::size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileRefused(std::string("cannot read file: ") + std::strerror(errno));
        }
        if (got == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + std::size_t(got) > maxBytes) throw tooLarge(bytes.size() + std::size_t(got));
        bytes.append(buffer, std::size_t(got));
    }
    return bytes;
}

}  // namespace engine
