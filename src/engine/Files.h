#pragma once
// Reading files the game is given (content, settings, pictures, sounds) without trusting them:
// only regular files are read (a device, a folder or a named pipe is refused without waiting on
// it), and never more than a limit of bytes, also when the file grows while it is read.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace engine {

// Why a file was not read, in words for a log line ("not read: this is a named pipe, ...").
class FileRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The whole file, or FileRefused saying why not.
std::string readRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace engine
