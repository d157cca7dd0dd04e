#pragma once
// The log file: every line appended and flushed as it is written, so a crash loses none. The file
// is rotated at a size limit: when a line would take it past the limit, the file becomes
// `<path>.1` (the former `.1` becomes `.2`, the former `.2` is dropped) and a new file starts, so
// the log of a long session never takes more than about three times the limit on disk.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class LogFile {
  public:
    static constexpr uintmax_t kDefaultLimit = uintmax_t{8} << 20;
    // How many rotated files are kept beside the current one (.1 and .2).
    static constexpr int kKept = 2;

    // Opens `path` for appending (created if missing); a file already at its limit is rotated
    // before the first line.
    explicit LogFile(std::string path, uintmax_t limit = kDefaultLimit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False when the file could not be opened (lines are then dropped).
    bool isOpen() const { return file_ != nullptr; }
    // Appends `line` and a newline.
    void write(std::string_view line);

    const std::string& path() const { return path_; }
    // The current file's size in bytes.
    uintmax_t size() const { return size_; }

  private:
    void rotate();

    std::string path_;
    uintmax_t limit_;
    std::FILE* file_ = nullptr;
    uintmax_t size_ = 0;
};

}  // namespace platform
