#pragma once
// The standing checks that run longer than a unit test: the mutation fuzzer and the crash trials
// of the save. `make test` runs their short forms, `make fuzz` the long ones.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/TempDir.h"

namespace checks {

using testing_support::TempDir;

struct Options {
    size_t iterations = 400;  // fuzz inputs, or crash trials
    double seconds = 0;       // above 0: stop once this much time has passed
    uint64_t seed = 1;
};

inline std::string sourcePath(const std::string& rel) {
    return std::string(STREETLINE_SOURCE_DIR) + "/" + rel;
}

int fuzz(const Options& options);
int crashTrials(const Options& options);

}  // namespace checks
