// streetline_checks fuzz|crash [--iterations N] [--seconds S] [--seed N]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks/Checks.h"
#include "game/Register.h"
#include "kits/Register.h"
#include "platform/Register.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

// Runs one check named by the first argument and returns that check's result as the exit code. A
// missing or unknown check name or an unknown option returns 2. Options are read before
// registration, so a wrong flag ends the program with nothing registered.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: streetline_checks fuzz|crash [--iterations N] [--seconds S] [--seed N]\n");
        return 2;
    }
    const std::string what = argv[1];
    checks::Options o;
    // Flags and values come in pairs, so the loop steps by two: in `fuzz --seed 7` the flag is
    // argv[2] and its value argv[3]. `--trials` is a second spelling of `--iterations`.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--iterations" || flag == "--trials")
            o.iterations = std::strtoull(value, nullptr, 10);
        else if (flag == "--seconds")
            o.seconds = std::strtod(value, nullptr);
        else if (flag == "--seed")
            o.seed = std::strtoull(value, nullptr, 10);
        else {
            std::fprintf(stderr, "streetline_checks: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    auto& r = platform::Registry::instance();
    platform::registerPlatform(r);
    kits::registerKits(r);
    game::registerGame(r);
    // The checks read what the game logged (the store's complaints, a refusal's reason).
    const platform::Log::Capture capture;
    if (what == "fuzz") return checks::fuzz(o);
    if (what == "crash") return checks::crashTrials(o);
    std::fprintf(stderr, "streetline_checks: unknown check %s\n", what.c_str());
    return 2;
}
