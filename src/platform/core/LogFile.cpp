/*
 * Appends lines to a file, flushing each one, and counts bytes in size_ to decide when to rotate.
 * A null file_ means opening failed, and later writes are dropped.
 */
#include "platform/core/LogFile.h"

#include <filesystem>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

LogFile::LogFile(std::string path, uintmax_t limit) : path_(std::move(path)), limit_(limit) {
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) return;
    std::error_code ec;
    const uintmax_t size = fs::file_size(path_, ec);
    size_ = ec ? 0 : size;
    if (size_ >= limit_) rotate();
}

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

// Needs an open file_; both callers check first.
void LogFile::rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    // Oldest first: .1 moves to .2 before the current file takes .1, or it would be overwritten.
    for (int i = kKept; i > 1; --i) {
        const std::string from = path_ + "." + std::to_string(i - 1);
        if (fs::exists(from, ec)) fs::rename(from, path_ + "." + std::to_string(i), ec);
    }
    fs::rename(path_, path_ + ".1", ec);
    // A file that cannot be moved aside is started afresh all the same: the log stays bounded.
    file_ = std::fopen(path_.c_str(), "w");
    size_ = 0;
}

void LogFile::write(std::string_view line) {
    if (!file_) return;
    const uintmax_t bytes = line.size() + 1;
    // A line longer than the limit still goes into an empty file, since rotating again would not
    // help.
    if (size_ > 0 && size_ + bytes > limit_) {
        rotate();
        if (!file_) return;
    }
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
    size_ += bytes;
}

}  // namespace platform
