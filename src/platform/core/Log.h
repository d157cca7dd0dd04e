#pragma once
// Diagnostic lines. Everything the game and the runtime write goes through one function; sinks
// (a test capture, the CLI's stdout, the log file in the data folder) receive each line in order.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log {
  public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line to every sink and to the capture buffer, with control characters escaped.
    static void write(std::string_view line);

    // Sinks are identified by the id returned here.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // `line` with its control characters written as escapes, as write() keeps and passes it on
    // (for other text that reaches a terminal, such as the refusals `check` prints).
    static std::string escape(std::string_view line);

    // Every line written since the last clear (tests and scenarios read it).
    static const std::vector<std::string>& lines();
    static void clear();
};

// Shorthand used throughout game code: `platform::log("LevelCleared")`.
inline void log(std::string_view line) {
    Log::write(line);
}

}  // namespace platform
