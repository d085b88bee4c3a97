// SPDX-License-Identifier: GPL-3.0-or-later
#include "Calculator.h"

#include <iostream>
#include <string>
#include <vector>

// Hands the arguments, without the program's name, to RunCalculator and returns its status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return kostolux::RunCalculator(args, std::cout, std::cerr);
}
