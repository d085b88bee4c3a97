// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CommandLine.h"

#include <gtest/gtest.h>
#include <ostream>

namespace kostolux {
namespace {

// One command line and what must come of it. The log and ini names are relative, and the test puts
// "/prog/" in front. PrintTo() lets gtest show the case's name instead of the bytes of the struct.
struct TArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::string log; // below /prog/
    std::string ini;
    std::string entry;
    bool logFromCommandLine;
    friend void PrintTo(const TArgsCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineTest : public testing::TestWithParam<TArgsCase> {};

TEST_P(CommandLineTest, SetsTheFilesAndTheEntry) {
    const TArgsCase& c = GetParam();
    // The result starts from the program's own paths, so a switch that is missing or refused
    // leaves the default or the last accepted value.
    const TStartupArguments a = ParseCommandLine(ProgramPathsIn("/prog"), c.args);
    EXPECT_EQ(a.logFileName, "/prog/" + c.log);
    EXPECT_EQ(a.iniFileName, "/prog/" + c.ini);
    EXPECT_EQ(a.startEntryName, c.entry);
    EXPECT_EQ(a.logFileFromCommandLine, c.logFromCommandLine);
}

const std::string Log = "kostolux.LOG";
const std::string Ini = "kostolux.INI";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    testing::Values(
        TArgsCase{"none", {}, Log, Ini, "", false},
        TArgsCase{"lowerCaseLogWithOtherExtension", {"/l:monat.txt"}, "monat.LOG", Ini, "", true},
        TArgsCase{"iniWithoutExtension", {"/I:test"}, Log, "test.INI", "", false},
        TArgsCase{"iniExtensionReplaced", {"/i:test.cfg"}, Log, "test.INI", "", false},
        TArgsCase{"entry", {"/v:T-Online Zugang"}, Log, Ini, "T-Online Zugang", false},
        TArgsCase{"othersIgnored",
                  {"-L:a", "/X:b", "/L", "L:/c", "/Lx", "/V", "", "monat.txt"},
                  Log,
                  Ini,
                  "",
                  false},
        TArgsCase{"laterOverrides",
                  {"/L:a", "/V:one", "/I:x", "/l:b.txt", "/v:two", "/i:y"},
                  "b.LOG",
                  "y.INI",
                  "two",
                  true},
        TArgsCase{"folderOfItsOwnStaysBelow",
                  {"/L:sub/x", "/I:conf.d/k"},
                  "sub/x.LOG",
                  "conf.d/k.INI",
                  "",
                  true},
        TArgsCase{"absoluteStaysBelow", {"/L:/var/log/x"}, "var/log/x.LOG", Ini, "", true},
        TArgsCase{"dotsInsideANameAreNoClimb", {"/L:x..y"}, "x..LOG", Ini, "", true},
        TArgsCase{"climbingOutRefused",
                  {"/L:ok", "/L:../x", "/I:a/../../b", "/I:..", "/L:sub/.."},
                  "ok.LOG",
                  Ini,
                  "",
                  true},
        TArgsCase{"entryMayHoldAnything", {"/V:../x"}, Log, Ini, "../x", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the last dot of the last component starts an extension: "a.b.c" becomes "a.b.LOG", while
// the dot in "sub.d/x" belongs to the folder. A leading dot is part of the name.
TEST(WithExtensionTest, ReplacesOrAddsTheExtensionOfTheLastComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"monat.txt", "monat.LOG"}, {"monat", "monat.LOG"},           {"a.b.c", "a.b.LOG"},
        {"sub.d/x", "sub.d/x.LOG"}, {".versteckt", ".versteckt.LOG"}, {"x.", "x.LOG"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WithExtension(in, ".LOG"), out) << in;
}

} // namespace
} // namespace kostolux
