#include "Cli.h"

#include <iostream>

namespace streetline {
int runCli(int, char**) {
    std::cout << "streetline\n";
    return 0;
}
}  // namespace streetline
