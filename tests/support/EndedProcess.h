// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A process number nobody has: that of a child that has ended, for the names of files that a
// writer killed in the middle of its work left behind.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kostolux::test {

inline pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace kostolux::test
