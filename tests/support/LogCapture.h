#pragma once
// The test program's own reader of the log's capture buffer (made in main before any test runs).
// A test of what happens without readers lets it go for its own span with NoLogReaders.
#include <optional>

#include "platform/core/Log.h"

namespace testing_support {

std::optional<platform::Log::Capture>& programLogCapture();

// While alive, the program holds no Log::Capture; the capture is taken again when it goes.
class NoLogReaders {
  public:
    NoLogReaders() : held_(programLogCapture().has_value()) { programLogCapture().reset(); }
    ~NoLogReaders() {
        if (held_) programLogCapture().emplace();
    }
    NoLogReaders(const NoLogReaders&) = delete;
    NoLogReaders& operator=(const NoLogReaders&) = delete;

  private:
    bool held_;
};

}  // namespace testing_support
