// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sets or removes an environment variable for the life of the object.

#include <cstdlib>
#include <optional>
#include <string>

namespace kostolux::test {

class TScopedEnvironment final {
public:
    // nullopt removes the variable.
    TScopedEnvironment(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~TScopedEnvironment() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace kostolux::test
