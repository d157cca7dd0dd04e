/*
 * Keeps sinks and captured lines in one function-local state reached through state(), so it is
 * built on first use, even when something logs during static initialisation.
 */
#include "platform/core/Log.h"

#include <utility>

namespace platform {
namespace {
struct LogState {
    std::vector<std::pair<int, Log::Sink>> sinks;
    std::vector<std::string> lines;
    int nextId = 1;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::write(std::string_view line) {
    LogState& s = state();
    // A long session keeps only its recent lines in memory; the sinks saw every one.
    constexpr size_t kKeep = 100000;
    // Trimming waits for 200000 lines and then drops the oldest 100000, so the costly shift to the
    // front runs at most once per 100000 writes.
    if (s.lines.size() >= 2 * kKeep) s.lines.erase(s.lines.begin(), s.lines.begin() + kKeep);
    s.lines.emplace_back(line);
    for (auto& [id, sink] : s.sinks) sink(line);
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
