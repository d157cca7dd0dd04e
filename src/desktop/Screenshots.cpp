/*
 * Picks a place and an unused name for a screen capture and stores the picture there as a PNG. The
 * picture is encoded wholly in memory first, then written and synced under a temporary name, and
 * renamed last, so each failure can be reported before the final name appears.
 */
#include "desktop/Screenshots.h"

#include <stb/stb_image_write.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace desktop {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. With none of the three, the folder is relative
// to the working directory.
std::string screenshotFolder() {
    if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && *p) return std::string(p) + "/streetline";
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
        return std::string(d) + "/streetline/screenshots";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/streetline/screenshots";
    return ".streetline/screenshots";
}

std::string freePath(const std::string& folder, const std::string& fileName) {
    const fs::path wanted = fs::path(folder) / fileName;
    std::error_code ec;
    if (!fs::exists(wanted, ec)) return wanted.string();
    // The number goes between stem and extension: with shot.png and shot-1.png taken, the result
    // is shot-2.png. Nothing is created here.
    const fs::path stem = wanted.parent_path() / wanted.stem();
    const std::string ext = wanted.extension().string();
    for (int i = 1;; ++i) {
        const fs::path p = stem.string() + "-" + std::to_string(i) + ext;
        if (!fs::exists(p, ec)) return p.string();
    }
}

namespace {

void collect(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Writes `bytes` to a new file at `path` and makes sure they reached it: every write and the close
// checked, the data synced, the size read back.
bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
    // O_TRUNC lets a leftover temporary file from an interrupted run be reused.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal may interrupt the call before anything is written; that is retried, while a
        // short write simply moves `done` on.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing more could be written";
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // EINVAL and EROFS mean that the target does not support syncing, which is no sign of lost
    // data.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || static_cast<size_t>(st.st_size) != bytes.size()) {
        error = "the file does not hold what was written";
        return false;
    }
    return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& pixels,
              std::string* error) {
    std::string why;
    auto failed = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    // Widened to size_t before multiplying, so large sizes do not overflow int.
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return failed("no picture to write");
    std::string png;
    // The flip is a global setting of stb: it turns the bottom-up rows into PNG's top-down order
    // and is reset before any return.
    stbi_flip_vertically_on_write(1);
    const bool encoded =
        stbi_write_png_to_func(collect, &png, width, height, 4, pixels.data(), width * 4) != 0;
    stbi_flip_vertically_on_write(0);
    if (!encoded || png.empty()) return failed("the picture could not be encoded");
    std::error_code ec;
    // The result is not checked here, as a missing folder makes the open in writeWhole fail with
    // its own reason.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Written to a temporary name first and renamed once it is known to be whole, so a picture cut
    // short (a full disk) never has the final name.
    const std::string tmp = path + ".part";
    if (!writeWhole(tmp, png, why)) {
        fs::remove(tmp, ec);
        return failed("cannot write " + tmp + ": " + why);
    }
    // Both names are in one folder, so the rename stays within one file system.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return failed("cannot rename " + tmp + " to " + path + ": " + ec.message());
    }
    return true;
}

}  // namespace desktop
