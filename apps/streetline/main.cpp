/*
 * Hands the arguments to runCli and returns its result as the exit code.
 */
#include "Cli.h"

int main(int argc, char** argv) {
    return streetline::runCli(argc, argv);
}
