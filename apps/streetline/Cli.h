#pragma once

namespace streetline {
// The `streetline` command: play, run, check, list.
int runCli(int argc, char** argv);
}  // namespace streetline
