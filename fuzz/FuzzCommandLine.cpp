// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of both programs, the arguments cut from the input at its NUL bytes:
// kostolux-rechner's commands (for "summe" the log file argument names a file that holds
// that argument's own text) and the program's "/L:", "/I:" and "/V:".
#include "Calculator.h"
#include "FuzzSupport.h"
#include "settings/CommandLine.h"
#include "settings/ProgramFolder.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The place of summe's log file argument, as the calculator reads its arguments.
std::size_t LogFileArgument(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!StartsWith(args[i], "--"))
            return i;
        if (args[i] == "--von" || args[i] == "--bis")
            ++i;
    }
    return args.size();
}

// "kosten" counts tick by tick, so its time grows with the duration: 100 hours take seconds
// here, the 999999 hours the argument admits most of a day. Longer than a day and a bit
// (every tariff period, a midnight) teaches the fuzzer nothing new, so such calls are left out.
constexpr int MaxCountedHours = 26;

bool CountsTooLong(const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "kosten")
        return false;
    for (const std::string& arg : args) {
        const auto colon = arg.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        const std::string hours = arg.substr(0, colon);
        if (hours.find_first_not_of("0123456789") == std::string::npos &&
            (hours.size() > 2 || std::stoi(hours) > MaxCountedHours))
            return true;
    }
    return false;
}

void FuzzCalculator(std::vector<std::string> args) {
    if (CountsTooLong(args))
        return;
    if (!args.empty() && args[0] == "summe") {
        const std::size_t i = LogFileArgument(args);
        if (i < args.size()) {
            const fs::path file = fuzz::ProcessFolder() / "summe.LOG";
            test::WriteBytes(file, args[i]);
            args[i] = file.string();
        }
    }
    std::ostringstream out, err;
    const int status = RunCalculator(args, out, err);
    // Either an answer or one line saying what was wrong, never both, never neither.
    if (status == 0) {
        FUZZ_CHECK(err.str().empty());
        FUZZ_CHECK(!out.str().empty());
    } else {
        FUZZ_CHECK(status == CalculatorUsageError);
        FUZZ_CHECK(out.str().empty());
        FUZZ_CHECK(StartsWith(err.str(), "kostolux-rechner: "));
    }
}

// The file is in the folder, whatever the argument said.
void CheckInFolder(const std::string& file, const std::string& folder, std::string_view ext) {
    FUZZ_CHECK(StartsWith(file, folder + "/"));
    FUZZ_CHECK(file.size() >= ext.size() && file.substr(file.size() - ext.size()) == ext);
    for (const fs::path& part : fs::path(file.substr(folder.size())))
        FUZZ_CHECK(part != "..");
}

void FuzzProgramArguments(const std::vector<std::string>& args) {
    const fs::path folder = fuzz::ProcessFolder() / "programm";
    const TProgramPaths paths = ProgramPathsIn(folder);
    const TStartupArguments parsed = ParseCommandLine(paths, args);
    CheckInFolder(parsed.logFileName, folder.string(), ".LOG");
    CheckInFolder(parsed.iniFileName, folder.string(), ".INI");
    fuzz::Touch(parsed.startEntryName);
    FUZZ_CHECK(parsed.logFileFromCommandLine ||
               parsed.logFileName == paths.programPath.string() + ".LOG");
}

} // namespace
} // namespace kostolux

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // No bytes, no arguments; otherwise one argument more than there are NUL bytes.
    const std::vector<std::string> args =
        size == 0 ? std::vector<std::string>{}
                  : kostolux::fuzz::SplitAtNul(kostolux::fuzz::AsText(data, size));
    kostolux::FuzzProgramArguments(args);
    kostolux::FuzzCalculator(args);
    return 0;
}
