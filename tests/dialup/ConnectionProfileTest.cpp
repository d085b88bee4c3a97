// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ConnectionProfile.h"

#include "FakeSecretStore.h"
#include "TempFolder.h"
#include "dialup/EntryList.h"
#include "settings/IniFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace kostolux {
namespace {

using test::ReadBytes;
using test::TMemorySecretStore;
using test::TTempFolder;
using test::WriteBytes;
using Lines = std::vector<std::string>;

// Checks how the profiles of dial-up entries are loaded from an INI file, edited, looked up and
// saved. A profile is a flat list of lines in which line n is stored under key n: five fixed
// fields, then five lines for each program. Tests write a file in a temporary folder, call Load,
// edit entries, call Save, and then compare either the raw bytes or what a second list reads back.
// The values here are what an entry without a section of its own gets.
const Lines Defaults = {"", "", "0", "0", "(Kontextmenü)"};

// Takes its first list by value, so the shared constants stay unchanged when lines are appended.
Lines Plus(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

class EntryListTest : public ::testing::Test {
protected:
    std::filesystem::path IniPath() const { return folder.Path() / "kostolux.INI"; }
    void WriteIni(const std::string& text) { WriteBytes(IniPath(), text); }
    std::string IniText() const { return ReadBytes(IniPath()); }

    // The names decide which sections are read, so they are set before the profiles are loaded. A
    // second call replaces edits with what the file holds.
    void Load(const std::vector<std::string>& names) {
        entries.SetEntries(names);
        const TIniFile ini(IniPath());
        entries.LoadProfiles(ini);
    }
    // Reads the file afresh before saving, so sections that belong to no entry are present and
    // stay in the result. Returns false when the file can't be written.
    bool Save() {
        TIniFile ini(IniPath());
        return entries.SaveProfiles(ini);
    }
    // What a fresh list of the same entries reads back from the file.
    Lines Reloaded(int index) {
        // A separate list, so nothing kept in memory by entries can hide a value that was not
        // written. Both lists use the same password protection.
        TEntryList again(passwords);
        std::vector<std::string> names;
        for (int i = 0; i < entries.Count(); ++i)
            names.push_back(entries.EntryName(i));
        again.SetEntries(names);
        again.LoadProfiles(TIniFile(IniPath()));
        return again.Profile(index).Lines();
    }

    TTempFolder folder;
    // secrets, passwords and entries each depend on the one before, so this order of declaration
    // must stay.
    TMemorySecretStore secrets;
    TPasswordProtection passwords{secrets};
    TEntryList entries{passwords};
};

// ------------------------------------------------------------------ loading

struct TLoadCase {
    const char* name;
    std::string ini;
    Lines expected;
};

// Lets GoogleTest print the case's name in a failure message.
std::ostream& operator<<(std::ostream& out, const TLoadCase& c) {
    return out << c.name;
}

class LoadProfilesTest : public EntryListTest, public ::testing::WithParamInterface<TLoadCase> {};

TEST_P(LoadProfilesTest, ReadsTheEntrysSection) {
    WriteIni(GetParam().ini);
    // "Other" is loaded too, so the case with only an [Other] section shows that its user does not
    // slip into "Provider".
    Load({"Provider", "Other"});
    EXPECT_EQ(entries.Profile(0).Lines(), GetParam().expected);
}

// Keys 5 to 9 are the first program: path, start moment, window mode, close at end and parameters.
const std::string ProgramKeys = "5=/usr/bin/mail\r\n6=1\r\n7=2\r\n8=1\r\n9=-x\r\n";
const Lines MailProgram = {"/usr/bin/mail", "1", "2", "1", "-x"};

// Reading programs stops at the first missing key or at a "~" past the fixed fields, even when
// five more values follow it. A program with fewer than five keys, such as 10 to 12 only, is
// dropped whole. Among the fixed keys 0 to 4 a "~" is an ordinary value. Bytes in Windows-1252
// arrive as UTF-8, so \xfc becomes "ü".
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadProfilesTest,
    ::testing::Values(TLoadCase{"NoSection", "[Other]\r\n0=someone\r\n", Defaults},
                      TLoadCase{"FixedKeysOnly",
                                "[Provider]\r\n0=anna\r\n2=3\r\n4=monat\r\n",
                                {"anna", "", "3", "0", "monat"}},
                      TLoadCase{"OneProgramKey10Missing", "[Provider]\r\n" + ProgramKeys,
                                Plus(Defaults, MailProgram)},
                      TLoadCase{"TildeAt10EndsTheList",
                                "[Provider]\r\n" + ProgramKeys +
                                    "10=~\r\n11=/usr/bin/b\r\n12=0\r\n13=0\r\n14=0\r\n15=\r\n",
                                Plus(Defaults, MailProgram)},
                      TLoadCase{"SectionInOtherCase", "[pROVIDER]\r\n0=bert\r\n" + ProgramKeys,
                                Plus({"bert", "", "0", "0", "(Kontextmenü)"}, MailProgram)},
                      TLoadCase{"IncompleteProgramDropped",
                                "[Provider]\r\n" + ProgramKeys +
                                    "10=/usr/bin/b\r\n11=0\r\n12=0\r\n",
                                Plus(Defaults, MailProgram)},
                      TLoadCase{"TildeInFixedFieldIsAValue", "[Provider]\r\n0=~\r\n" + ProgramKeys,
                                Plus({"~", "", "0", "0", "(Kontextmenü)"}, MailProgram)},
                      TLoadCase{"Windows1252Converted",
                                "[Provider]\r\n0=M\xfcller\r\n4=M\xe4rz\r\n",
                                {"Müller", "", "0", "0", "März"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryListTest, NoFileGivesTheDefaults) {
    Load({"Provider"});
    EXPECT_EQ(entries.Profile(0).Lines(), Defaults);
    EXPECT_EQ(entries.Profile(0).ProgramCount(), 0);
}

TEST_F(EntryListTest, ReloadReplacesEditsAndShortensTheList) {
    WriteIni("[Provider]\r\n0=anna\r\n");
    Load({"Provider"});
    entries.Profile(0).SetField(pfUserId, "changed");
    entries.Profile(0).AddProgram({"/bin/true", "0", "0", "0", ""});
    // Loads again without setting the names anew. The edited user goes back to "anna", and the
    // added program disappears because the file has none.
    entries.LoadProfiles(TIniFile(IniPath()));
    EXPECT_EQ(entries.Profile(0).Lines(), (Lines{"anna", "", "0", "0", "(Kontextmenü)"}));
}

// ------------------------------------------------------------------ saving

TEST_F(EntryListTest, SaveErasesTheSectionAndWritesEveryLine) {
    // Keys 11 and 99 are leftovers that no profile line will overwrite, so only erasing the
    // section gets rid of them. [Gone] matches no entry and has to survive.
    WriteIni("[Konfiguration]\r\nZone=City\r\n[Provider]\r\n0=old\r\n" + ProgramKeys +
             "10=~\r\n11=stale\r\n99=stale\r\n[Gone]\r\n0=kept\r\n");
    Load({"Provider"});
    entries.Profile(0).SetField(pfUserId, "Jörg");
    ASSERT_TRUE(Save());
    // The rewritten section moves to the end of the file. Empty fields are written as well, since
    // a gap in the numbers would end the reading, and no "~" closes the list. "ö" is stored as the
    // single byte \xf6.
    EXPECT_EQ(IniText(), "[Konfiguration]\r\nZone=City\r\n[Gone]\r\n0=kept\r\n"
                         "[Provider]\r\n0=J\xf6rg\r\n1=\r\n2=0\r\n3=0\r\n4=(Kontextmen\xfc)\r\n" +
                             ProgramKeys);
}

TEST_F(EntryListTest, SaveThenLoadGivesTheSameProgramsBack) {
    Load({"Provider"});
    TConnectionProfile& profile = entries.Profile(0);
    profile.SetField(pfZoneIndex, "12");
    profile.SetField(pfLeadTime, "7");
    profile.AddProgram({"/opt/a b/mail", "1", "2", "1", "\"/home/x/my file.txt\""});
    // Outer spaces and outer quotes are what an INI reader strips, so these parameters come back
    // intact only if they are protected when stored.
    profile.AddProgram({"/usr/bin/b", "0", "1", "0", "  spaced  "});
    profile.AddProgram({"/usr/bin/c", "0", "0", "0", ""});
    ASSERT_TRUE(Save());
    EXPECT_EQ(Reloaded(0), profile.Lines());
    EXPECT_EQ(TConnectionProfile::FromLines(Reloaded(0)).ProgramCount(), 3);
}

TEST_F(EntryListTest, TheRuleSetKeySurvivesASaveBesideThePositionalKeys) {
    // The leading bytes are the UTF-8 byte order mark, which tells the reader that the Cyrillic
    // file name is not Windows-1252.
    WriteIni("\xEF\xBB\xBF[Provider]\r\n0=x\r\nRegelsatz=тариф.rst\r\n[Other]\r\n0=y\r\n");
    Load({"Provider", "Other"});
    EXPECT_EQ(entries.RuleSetFileOf("PROVIDER"), "тариф.rst");
    // An entry without the key and an unknown entry both give an empty string, so callers can't
    // tell them apart by this result.
    EXPECT_EQ(entries.RuleSetFileOf("Other"), "");
    EXPECT_EQ(entries.RuleSetFileOf("Unknown"), "");
    ASSERT_TRUE(Save()); // erases the section first
    // Loading again makes sure that the name comes from the file and not from memory.
    Load({"Provider", "Other"});
    EXPECT_EQ(entries.RuleSetFileOf("Provider"), "тариф.rst");
    EXPECT_EQ(entries.Profile(0).Field(pfUserId), "x");

    entries.Profile(0).SetRuleSetFile("");
    ASSERT_TRUE(Save());
    // An empty name removes the key altogether instead of leaving it with no value.
    EXPECT_EQ(IniText().find("Regelsatz"), std::string::npos);
}

TEST_F(EntryListTest, TildeAsParametersKeepsTheFollowingPrograms) {
    Load({"Provider"});
    TConnectionProfile& profile = entries.Profile(0);
    profile.AddProgram({"/usr/bin/a", "0", "0", "0", "~"});
    profile.AddProgram({"/usr/bin/b", "0", "0", "0", ""});
    // Covers the second way in: a "~" has to be quoted both when a program is added and when one
    // field is changed.
    profile.SetProgramField(1, prParameters, "~");
    // The same one argument for the program, but no end of the list when read back.
    EXPECT_EQ(profile.ProgramField(0, prParameters), "\"~\"");
    EXPECT_EQ(profile.ProgramField(1, prParameters), "\"~\"");
    ASSERT_TRUE(Save());
    EXPECT_EQ(Reloaded(0), profile.Lines());
}

TEST_F(EntryListTest, OwnSectionNamesAreNeverReadOrWrittenAsProfiles) {
    const std::string own = "[Konfiguration]\r\n0=not a user\r\nZone=City\r\n"
                            "[history]\r\n0=Name\r\n";
    WriteIni(own);
    // Two entries bear the names of the program's own sections in different case. Their key 0 must
    // not be taken for a user.
    Load({"konfiguration", "History", "Provider"});
    EXPECT_EQ(entries.Profile(0).Lines(), Defaults);
    EXPECT_EQ(entries.Profile(1).Lines(), Defaults);
    // No section name means that the profile has no place in the file: the edit below stays in
    // memory, and Save still succeeds.
    EXPECT_FALSE(entries.SectionName(0));
    entries.Profile(0).SetField(pfUserId, "x");
    ASSERT_TRUE(Save());
    EXPECT_EQ(IniText(), own + "[Provider]\r\n0=\r\n1=\r\n2=0\r\n3=0\r\n4=(Kontextmen\xfc)\r\n");
}

TEST_F(EntryListTest, NamesSharingOneSectionLeaveItToTheFirst) {
    WriteIni("[Arcor]\r\n0=first\r\n");
    // Six names make three sections: 0 and 1 share one, 2 and 5 the next, 3 and 4 the last. In
    // each pair the earlier name owns the section.
    Load({"Arcor", "ARCOR", "Ωmega", "Жmega", "жMEGA", "ΩMEGA"});
    EXPECT_EQ(entries.Profile(0).Field(pfUserId), "first");
    // The later name gets the default and not a copy of "first", so the same data never appears
    // under two entries.
    EXPECT_EQ(entries.Profile(1).Field(pfUserId), "");
    // Names beyond Windows-1252 are sections of their own, compared without regard to case
    // in their own alphabet.
    EXPECT_TRUE(entries.SectionName(2));
    EXPECT_TRUE(entries.SectionName(3));
    EXPECT_FALSE(entries.SectionName(4));
    EXPECT_FALSE(entries.SectionName(5));
    // Entry 1 has no section, so this value must not reach the file and replace "first" there.
    entries.Profile(1).SetField(pfUserId, "second");
    entries.Profile(2).SetField(pfUserId, "Ωλφα");
    entries.Profile(3).SetField(pfUserId, "Жук");
    ASSERT_TRUE(Save());
    EXPECT_EQ(Reloaded(0)[pfUserId], "first");
    EXPECT_EQ(Reloaded(2)[pfUserId], "Ωλφα");
    EXPECT_EQ(Reloaded(3)[pfUserId], "Жук");
    // A lookup gives the first match, which is also the profile that owns the section.
    EXPECT_EQ(entries.FindProfile("arcor"), 0);
    // As "ARCOR" finds the profile of "Arcor", whose section it shares.
    EXPECT_EQ(entries.FindProfile("жMEGA"), 3);
    EXPECT_EQ(entries.FindProfile("ЖMEGA"), 3);
    EXPECT_EQ(entries.FindProfile("ωmega"), 2);
}

TEST_F(EntryListTest, SaveReportsAnUnwritableFile) {
    WriteIni("[Provider]\r\n0=anna\r\n");
    Load({"Provider"});
    // Replacing the permissions with read only for the owner takes away the right to write, so the
    // load still works while the save fails and the old text remains.
    std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    EXPECT_FALSE(Save());
    EXPECT_EQ(IniText(), "[Provider]\r\n0=anna\r\n");
}

// ------------------------------------------------------------------ lookups

TEST_F(EntryListTest, FindProfileIgnoresCase) {
    Load({"T-Online", "Ärger-Net", "Ωmega"});
    EXPECT_EQ(entries.FindProfile("t-online"), 0);
    // Case is ignored beyond ASCII too: "äRGER-nET" has to match "Ärger-Net".
    EXPECT_EQ(entries.FindProfile("äRGER-nET"), 1);
    EXPECT_EQ(entries.FindProfile("Ωmega"), 2);
    EXPECT_EQ(entries.FindProfile("Жmega"), -1);
    // The whole name has to match; a shared beginning is not enough, and an empty name finds
    // nothing.
    EXPECT_EQ(entries.FindProfile("T-Online2"), -1);
    EXPECT_EQ(entries.FindProfile(""), -1);
}

// Pairs the raw text of the two fields with the numbers expected from it.
struct TFactsCase {
    const char* zone;
    const char* lead;
    int zoneIndex;
    int leadSeconds;
};

std::ostream& operator<<(std::ostream& out, const TFactsCase& c) {
    return out << c.zone << "/" << c.lead;
}

class ProfileFactsTest : public EntryListTest, public ::testing::WithParamInterface<TFactsCase> {};

TEST_P(ProfileFactsTest, NumbersOutsideTheirRangeCountAsZero) {
    Load({"Provider"});
    entries.Profile(0).SetField(pfZoneIndex, GetParam().zone);
    entries.Profile(0).SetField(pfLeadTime, GetParam().lead);
    entries.Profile(0).SetField(pfLogFile, "monat");
    // The lookup uses another case than the loaded name. It returns an optional, so the next line
    // stops the test before an empty one is read.
    const auto facts = entries.FindProfileFacts("PROVIDER");
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->zoneIndex, GetParam().zoneIndex);
    EXPECT_EQ(facts->leadSeconds, GetParam().leadSeconds);
    EXPECT_EQ(facts->logFile, "monat");
}

// Zones run from 0 to 13 and lead times from 0 to 99. The values just outside, 14 and 100, become
// 0 and not the nearest limit, as do negative numbers, text and an empty field. A leading space
// does no harm: " 7" gives 7.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileFactsTest,
                         ::testing::Values(TFactsCase{"13", "99", 13, 99},
                                           TFactsCase{"0", "0", 0, 0}, TFactsCase{"5", " 7", 5, 7},
                                           TFactsCase{"14", "100", 0, 0},
                                           TFactsCase{"-1", "-3", 0, 0},
                                           TFactsCase{"abc", "", 0, 0}));

TEST_F(EntryListTest, UnknownEntryHasNoFacts) {
    Load({"Provider"});
    EXPECT_FALSE(entries.FindProfileFacts("Nobody"));
    entries.Profile(0).SetField(pfLogFile, "");
    // An emptied log file field counts as the default value, so users of the facts don't get an
    // empty name here.
    EXPECT_EQ(entries.FindProfileFacts("Provider")->logFile, "(Kontextmenü)");
}

// ------------------------------------------------------------------ profile

TEST(ConnectionProfileTest, ProgramsSitAtFivePlusFiveK) {
    TConnectionProfile profile;
    profile.AddProgram({"/a", "0", "0", "0", "pa"});
    profile.AddProgram({"/b", "1", "2", "1", "pb"});
    profile.AddProgram({"/c", "0", "1", "0", "pc"});
    EXPECT_EQ(profile.Lines().size(), 20u);
    EXPECT_EQ(profile.Lines()[10], "/b");
    EXPECT_EQ(profile.Lines()[14], "pb");
    EXPECT_EQ(profile.ProgramField(2, prWindowMode), "1");

    profile.SetProgramField(1, prCloseAtEnd, "0");
    // Close at end is the fourth line of a program, at offset 3: 10 + 3 = 13.
    EXPECT_EQ(profile.Lines()[13], "0");

    // Takes out all five lines of program 1, so "/c" moves up from index 2 to index 1 with its
    // parameters. Indexes held from before a removal may then name another program.
    profile.RemoveProgram(1);
    ASSERT_EQ(profile.ProgramCount(), 2);
    EXPECT_EQ(profile.Program(1).FileName, "/c");
    EXPECT_EQ(profile.Program(1).Parameters, "pc");
    profile.RemoveProgram(2); // no such program
    profile.RemoveProgram(-1);
    EXPECT_EQ(profile.ProgramCount(), 2);
    // Removing programs, with valid or invalid indexes, must leave the five fixed lines alone.
    EXPECT_EQ(profile.Lines()[0], "");
    EXPECT_EQ(profile.Lines()[4], "(Kontextmenü)");
}

// A list shorter than five lines is filled up from the defaults, so the fixed fields can be read
// without checking the length.
TEST(ConnectionProfileTest, FromLinesFillsMissingFixedFields) {
    EXPECT_EQ(TConnectionProfile::FromLines({"anna"}).Lines(),
              (Lines{"anna", "", "0", "0", "(Kontextmenü)"}));
}

// A value gets an extra pair of quotes if it begins with a space or is already enclosed in quotes
// of either kind. The reader takes off only the outer pair, so "a b" with its own quotes survives.
// A quote in the middle needs no protection.
TEST(IniStorableValueTest, ValuesTheReaderWouldChangeAreQuoted) {
    EXPECT_EQ(IniStorableValue("plain"), "plain");
    EXPECT_EQ(IniStorableValue(""), "");
    EXPECT_EQ(IniStorableValue(" x"), "\" x\"");
    EXPECT_EQ(IniStorableValue("'a'"), "\"'a'\"");
    EXPECT_EQ(IniStorableValue("\"a b\""), "\"\"a b\"\"");
    EXPECT_EQ(IniStorableValue("a\"b"), "a\"b");
}

} // namespace
} // namespace kostolux
