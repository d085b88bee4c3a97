// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One call of kostolux-rechner in this process: its exit status and both outputs.

#include "Calculator.h"

#include <sstream>
#include <string>
#include <vector>

namespace kostolux {

struct TRun {
    int status;
    std::string out;
    std::string err;
};

inline TRun Calc(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCalculator(args, out, err);
    return TRun{status, out.str(), err.str()};
}

} // namespace kostolux
