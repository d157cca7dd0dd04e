#pragma once
// Diagnostic lines. Everything the game and the runtime write goes through one function; sinks
// (the CLI's stdout, the log file in the data folder, a scenario's trace) receive each line in
// order. The capture buffer (lines()) is kept only while a reader holds a Log::Capture: ordinary
// play holds none, so nothing accumulates in memory however long it runs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log {
  public:
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line to every sink, and to the capture buffer while it is read, with control
    // characters escaped.
    static void write(std::string_view line);

    // A reader of the capture buffer: from the first one made, write() keeps every line in lines()
    // (the most recent 100,000 to 200,000 of a long run); when the last one goes, the buffer is
    // emptied and its memory given back. Readers nest.
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
    };
    // True while some Capture is alive.
    static bool capturing();
    // True when a line written now reaches anyone (a sink or the capture buffer): a line built only
    // to be logged can be skipped when nobody would get it.
    static bool heard();

    // Sinks are identified by the id returned here.
    static int addSink(Sink sink);
    static void removeSink(int id);

    // `line` with its control characters written as escapes, as write() keeps and passes it on
    // (for other text that reaches a terminal, such as the refusals `check` prints).
    static std::string escape(std::string_view line);

    // Every line written since the last clear while the buffer was read (empty when no Capture is
    // alive).
    static const std::vector<std::string>& lines();
    static void clear();
};

// Shorthand used throughout game code: `platform::log("LevelCleared")`.
inline void log(std::string_view line) {
    Log::write(line);
}

}  // namespace platform
