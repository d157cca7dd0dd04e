#include "platform/core/Log.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {
struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::vector<std::string> lines;
    int readers = 0;  // live Log::Capture objects
    int nextId = 1;
};
// Never destroyed: a line written, or a Capture ended, while the program's statics go away still
// finds it.
LogState& state() {
    static LogState& s = *new LogState;
    return s;
}

// A control character at `i` (C0, DEL, or C1 written in UTF-8): its length in bytes, else 0.
size_t controlAt(std::string_view line, size_t i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c == 0xC2 && i + 1 < line.size()) {
        const auto d = static_cast<unsigned char>(line[i + 1]);
        if (d >= 0x80 && d <= 0x9F) return 2;
    }
    return 0;
}

// The line with its control characters written as escapes (\n, \t, \r, \xNN, \u0085), so a
// text from a file can neither break a line of the log apart nor drive the terminal showing it.
std::string escaped(std::string_view line) {
    std::string out;
    out.reserve(line.size() + 16);
    for (size_t i = 0; i < line.size();) {
        const size_t n = controlAt(line, i);
        if (n == 0) {
            out += line[i++];
            continue;
        }
        const auto c = static_cast<unsigned char>(line[i]);
        char esc[8];
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (n == 1)
            out += (std::snprintf(esc, sizeof esc, "\\x%02X", unsigned(c)), esc);
        else
            out +=
                (std::snprintf(esc, sizeof esc, "\\u%04X", unsigned(static_cast<unsigned char>(line[i + 1]))),
                 esc);
        i += n;
    }
    return out;
}
}  // namespace

std::string Log::escape(std::string_view line) {
    return escaped(line);
}

void Log::write(std::string_view raw) {
    LogState& s = state();
    if (s.readers == 0 && s.sinks.empty()) return;
    bool clean = true;
    for (size_t i = 0; i < raw.size() && clean; ++i) clean = controlAt(raw, i) == 0;
    std::string escapedLine;
    if (!clean) escapedLine = escaped(raw);
    const std::string_view line = clean ? raw : std::string_view(escapedLine);
    if (s.readers > 0) {
        // A long read keeps only its recent lines in memory; the sinks saw every one.
        constexpr size_t kKeep = 100000;
        if (s.lines.size() >= 2 * kKeep) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeep);
        s.lines.emplace_back(line);
    }
    for (auto& [id, sink] : s.sinks) sink(line);
}

Log::Capture::Capture() {
    ++state().readers;
}

Log::Capture::~Capture() {
    LogState& s = state();
    if (--s.readers == 0) std::vector<std::string>().swap(s.lines);
}

bool Log::capturing() {
    return state().readers > 0;
}

bool Log::heard() {
    const LogState& s = state();
    return s.readers > 0 || !s.sinks.empty();
}

int Log::addSink(Sink sink) {
    LogState& s = state();
    int id = s.nextId++;
    s.sinks.emplace_back(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    auto& sinks = state().sinks;
    std::erase_if(sinks, [id](const auto& p) { return p.first == id; });
}

const std::vector<std::string>& Log::lines() {
    return state().lines;
}
void Log::clear() {
    state().lines.clear();
}

}  // namespace platform
