// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CommandLine.h"

#include <cctype>

namespace kostolux {

namespace {

// Turns the start-up arguments into a log file name, an INI file name and an entry name.
// ParseCommandLine begins with defaults made from the program path, splits each argument into
// three characters of option and the rest as value, and overwrites the matching field. File values
// must pass ClimbsOut before InProgramFolder, which puts the folder in front without looking for
// "..".
bool ClimbsOut(std::string_view value) {
    std::size_t begin = 0;
    // Without a further slash, end is the size and begin becomes size + 1, which ends the loop.
    while (begin <= value.size()) {
        std::size_t end = value.find('/', begin);
        if (end == std::string_view::npos)
            end = value.size();
        if (value.substr(begin, end - begin) == "..")
            return true;
        begin = end + 1;
    }
    return false;
}

std::string InProgramFolder(const TProgramPaths& paths, std::string_view value,
                            std::string_view extension) {
    std::string folder = paths.folder.string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // Joined as text, not as paths: a value starting with "/" stays below the folder.
    while (!value.empty() && value.front() == '/')
        value.remove_prefix(1);
    return folder + WithExtension(value, extension);
}

std::string Option(std::string_view arg) {
    std::string option(arg.substr(0, 3));
    // toupper is undefined for negative values, which the bytes of UTF-8 text can be as plain
    // char.
    for (char& c : option)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return option;
}

} // namespace

std::string WithExtension(std::string_view fileName, std::string_view extension) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t nameBegin = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.rfind('.');
    std::string result(fileName);
    // In "sub.d/x" the dot at 3 lies before nameBegin 6; in ".x" both are 0. Neither name is cut.
    if (dot != std::string_view::npos && dot > nameBegin)
        result.resize(dot);
    result += extension;
    return result;
}

TStartupArguments ParseCommandLine(const TProgramPaths& paths,
                                   const std::vector<std::string>& args) {
    const std::string programPath = paths.programPath.string();
    TStartupArguments result;
    result.logFileName = programPath + ".LOG";
    result.iniFileName = programPath + ".INI";

    for (const std::string& arg : args) {
        const std::string option = Option(arg);
        const std::string_view value = arg.size() > 3 ? std::string_view(arg).substr(3) : "";
        if (option == "/L:") {
            // A refused value leaves the default or an earlier option's name in place.
            if (ClimbsOut(value))
                continue;
            result.logFileName = InProgramFolder(paths, value, ".LOG");
            // Keeps TConfigStore's start-up load from replacing this name with the INI file's
            // "LogFile".
            result.logFileFromCommandLine = true;
        } else if (option == "/I:") {
            if (ClimbsOut(value))
                continue;
            result.iniFileName = InProgramFolder(paths, value, ".INI");
        } else if (option == "/V:") {
            result.startEntryName = std::string(value);
        }
    }
    return result;
}

} // namespace kostolux
