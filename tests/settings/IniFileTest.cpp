// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

// Returns the raw bytes; binary mode keeps CR and NUL as they are, which the byte-for-byte
// comparisons below rely on. A file that cannot be opened gives an empty string, so tests that
// care whether a file exists ask fs::exists instead.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content but keeps an existing file's owner and permission bits, since the
// file is truncated and not made anew. The stream is flushed and closed on return, so a TIniFile
// used on the next line sees all the bytes.
void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Lists names without their folder, hidden ones included, so a temporary file left beside the
// target shows up as an extra entry.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The order of directory_iterator is unspecified; sorting makes the result comparable with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Follows symlinks, as stat does. The mask 07777 drops the file type and keeps the rwx bits with
// setuid, setgid and sticky, so a plain private file gives exactly 0600.
mode_t PermissionBits(const fs::path& path) {
    // Zeroed so that a failed stat, which only records a test failure here, still returns a
    // defined value.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Gives each test an empty folder of its own, so tests can run side by side and can check the
// complete folder listing after a write.
class IniFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the pattern must be a writable string;
        // afterwards it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "kostolux-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        // Only the path is set here. The file does not exist until a test calls Put or writes
        // through TIniFile, which is what the missing-file tests start from.
        file_ = folder_ / "KOSTOLUX.INI";
    }
    void TearDown() override {
        std::error_code ec;
        // remove_all needs owner rights on the folder, so they are added first in case a test took
        // them away. The error_code overloads keep a failed cleanup from throwing.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder_, ec);
    }

    fs::path folder_;
    fs::path file_;
};

// Reading ---------------------------------------------------------------------------------

// Every line of this file tests one rule; the last line has no line end.
const std::vector<std::string> ReadFixture = {
    "; comment before any section",
    "Stray=before any section",
    "[Konfiguration]",
    "Zone=City",
    "  Spaced Key  =   spaced value   ",
    "\tTabbed\t=\tvalue\t",
    "Quoted=\"  in quotes  \"",
    "Single='single'",
    "HalfQuote=\"open",
    "Mixed=\"x'",
    "Inner=a \"b\" c",
    "Empty=",
    "Equals=a=b=c",
    "No equals sign here",
    ";Commented=yes",
    "  ;Indented=yes",
    "Dup=first",
    "DUP=second",
    "CtrlZ=old end of file mark\x1a\x1a",
    "",
    "[konfiguration]",
    "Later=in a second section of the same name",
    "Zone=Region50",
    "[ Spaced Section ]",
    "Key=spaced section",
    "[Entry]ISDN]",
    "Key=last bracket closes",
    "[\xdcmlaut]", // Ümlaut in Windows-1252
    "Schl\xfcssel=ja",
    "[Broken",
    "Broken=belongs to the section before",
    "[Last]",
    "Tail=no line end",
};

// One lookup in ReadFixture. The test passes "<default>" as the default, so that text in expected
// means "not found", while an empty expected value means the key was found with nothing after its
// "=".
struct TReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

// Names are trimmed and matched without regard to case, umlauts included, although the names here
// are UTF-8 and the file holds Windows-1252. A line splits at its first "=", so "Equals=a=b=c"
// gives "a=b=c". A header ends at its last "]", so "[Entry]ISDN]" is the section "Entry]ISDN".
// "[Broken" has no "]" and is no header, so the key after it still belongs to "Ümlaut". A second
// section of the same name is not searched, which is why "Later" is not found.
const TReadCase ReadCases[] = {
    {"Konfiguration", "Zone", "City"},
    {"KONFIGURATION", "zone", "City"},
    {"Konfiguration", "Spaced Key", "spaced value"},
    {" konfiguration ", " SPACED KEY ", "spaced value"},
    {"Konfiguration", "Tabbed", "value"},
    {"Konfiguration", "Quoted", "  in quotes  "},
    {"Konfiguration", "Single", "single"},
    {"Konfiguration", "HalfQuote", "\"open"},
    {"Konfiguration", "Mixed", "\"x'"},
    {"Konfiguration", "Inner", "a \"b\" c"},
    {"Konfiguration", "Empty", ""},
    {"Konfiguration", "Equals", "a=b=c"},
    {"Konfiguration", "No equals sign here", "<default>"},
    {"Konfiguration", ";Commented", "<default>"},
    {"Konfiguration", "Commented", "<default>"},
    {"Konfiguration", "Indented", "<default>"},
    {"Konfiguration", "Dup", "first"},
    {"Konfiguration", "CtrlZ", "old end of file mark"},
    {"Konfiguration", "Later", "<default>"},
    {"Konfiguration", "Stray", "<default>"},
    {"Konfiguration", "", "<default>"},
    {"", "Stray", "<default>"},
    {"Spaced Section", "Key", "spaced section"},
    {"Entry]ISDN", "Key", "last bracket closes"},
    {"Entry", "Key", "<default>"},
    {"ümlaut", "SCHLÜSSEL", "ja"},
    {"Broken", "Broken", "<default>"},
    {"Ümlaut", "Broken", "belongs to the section before"},
    {"Last", "Tail", "no line end"},
    {"Missing", "Zone", "<default>"},
    {"Konfiguration", "Missing", "<default>"},
};

// The parameter is the line end put between the fixture's lines.
class IniFileReadTest : public IniFileTest, public testing::WithParamInterface<std::string> {};

TEST_P(IniFileReadTest, FindsValuesByTheRulesOfTheFormat) {
    std::string bytes;
    // The line end goes between lines and not after the last one, so "Tail" ends at the end of the
    // file and tests that case too.
    for (std::size_t i = 0; i < ReadFixture.size(); ++i)
        bytes += ReadFixture[i] + (i + 1 < ReadFixture.size() ? GetParam() : "");
    Put(file_, bytes);
    // A const object is enough for reading; the reading methods do not need a changeable TIniFile.
    const TIniFile ini(file_);
    for (const TReadCase& c : ReadCases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected)
            << "[" << c.section << "] " << c.key;
    // Sections come in file order, trimmed, each name once in its first spelling:
    // "[konfiguration]" is folded into "Konfiguration", and the unclosed "[Broken" is absent.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Konfiguration", "Spaced Section",
                                                            "Entry]ISDN", "Ümlaut", "Last"}));
}

// Parameter names may not hold control characters, so the line ends are given readable names.
INSTANTIATE_TEST_SUITE_P(LineEnds, IniFileReadTest, testing::Values("\n", "\r\n"),
                         [](const auto& info) { return info.param == "\n" ? "LF" : "CRLF"; });

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    const TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", "City"), "City");
    EXPECT_EQ(ini.ReadInteger("Fenster", "XPos", 336), 336);
    EXPECT_TRUE(ini.ReadBool("Konfiguration", "ImmerVorne", true));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_TRUE(ini.ReadSectionValues("History").empty());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(file_));
}

// The limit applies to the value that is handed back, not to the line in the file.
TEST_F(IniFileTest, ValuesAreCutAt1023Characters) {
    const std::string longValue(2000, 'a');
    const std::string exact(1023, 'b');
    // The quoted value has 1100 characters between its quotes. The quotes must come off before the
    // cut: cutting first would lose the closing quote, and the opening one would then stay as part
    // of the value.
    Put(file_, "[S]\nLong=" + longValue + "\nExact=" + exact + "\nQuoted=\"" +
                   std::string(1100, 'c') + "\"\nAfter=still read\n");
    const TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("S", "Long", ""), std::string(1023, 'a'));
    EXPECT_EQ(ini.ReadString("S", "Exact", ""), exact);
    EXPECT_EQ(ini.ReadString("S", "Quoted", ""), std::string(1023, 'c'));
    // The rest of an overlong line is skipped with it and is not taken for a line of its own, so
    // the next key is still found.
    EXPECT_EQ(ini.ReadString("S", "After", ""), "still read");
    // The caller's default is cut by the same rule, so no result is longer than the limit,
    // wherever it came from.
    EXPECT_EQ(ini.ReadString("S", "Missing", longValue), std::string(1023, 'a'));
}

// A value as it stands in the file and what ReadInteger must make of it.
struct TNumberCase {
    const char* text;
    int expected;
};

// The default passed to ReadInteger, returned when the text is no number. It must differ from the
// results of the valid texts in NumberCases, or a refused text could not be told from an accepted
// one.
constexpr int NoNumber = 4711;

// Quotes and outer blanks are removed before the number is read. Decimal texts may have one sign,
// hexadecimal ones none. Both must fit a signed int: 0x7FFFFFFF is INT_MAX, while 0x80000000 gives
// the default instead of wrapping to INT_MIN. Leading zeros do not count towards the size, so
// 0x0000000010 is 16.
const TNumberCase NumberCases[] = {
    {"42", 42},
    {"-17", -17},
    {"+8", 8},
    {"   12", 12},
    {"007", 7},
    {"0", 0},
    {"\"5\"", 5},
    {"2147483647", INT_MAX},
    {"-2147483648", INT_MIN},
    {"0x1F", 31},
    {"0XfF", 255},
    {"0x0000000010", 16},
    {"0x7FFFFFFF", INT_MAX},
    // Trailing garbage makes the whole text no number, unlike GetPrivateProfileInt.
    {"12abc", NoNumber},
    {"1 2", NoNumber},
    {"1.5", NoNumber},
    {"05,00", NoNumber},
    {"abc", NoNumber},
    {"", NoNumber},
    {"+", NoNumber},
    {"-", NoNumber},
    {"+-3", NoNumber},
    {"--3", NoNumber},
    {"2147483648", NoNumber},
    {"-2147483649", NoNumber},
    {"99999999999999999999", NoNumber},
    {"0x", NoNumber},
    {"0X", NoNumber},
    {"0xG1", NoNumber},
    {"0x-1", NoNumber},
    {"0x+1", NoNumber},
    {"0x 1", NoNumber},
    {"0x1g", NoNumber},
    {"-0x10", NoNumber},
    {"0x80000000", NoNumber},
    {"0x1FFFFFFFF", NoNumber},
};

// Each text gets a key made from its index, K0, K1 and so on, so one file serves the whole table.
// The text is printed on failure because the key alone would not tell which case it was.
TEST_F(IniFileTest, ReadIntegerTakesWholeNumbersOnly) {
    std::string bytes = "[N]\r\n";
    for (std::size_t i = 0; i < std::size(NumberCases); ++i)
        bytes += "K" + std::to_string(i) + "=" + NumberCases[i].text + "\r\n";
    Put(file_, bytes);
    const TIniFile ini(file_);
    for (std::size_t i = 0; i < std::size(NumberCases); ++i) {
        EXPECT_EQ(ini.ReadInteger("N", "K" + std::to_string(i), NoNumber), NumberCases[i].expected)
            << '"' << NumberCases[i].text << '"';
    }
    // A missing key returns the default itself, a negative one included.
    EXPECT_EQ(ini.ReadInteger("N", "Missing", -3), -3);
}

// The value goes through the same number rules as ReadInteger: "0x0" is zero and so false, "-1" is
// true, and "ja" is no number, which leaves the default.
TEST_F(IniFileTest, ReadBoolIsNonzero) {
    Put(file_, "[B]\nOne=1\nZero=0\nTwo=2\nMinus=-1\nHexZero=0x0\nText=ja\nEmpty=\n");
    const TIniFile ini(file_);
    struct TCase {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // Where the value decides, the default is the opposite of the expected result, so returning
    // the default by mistake would fail. "Text" and "Missing" appear with both defaults, because
    // there the default must come through.
    const TCase cases[] = {
        {"One", false, true},      {"Zero", true, false},    {"Two", false, true},
        {"Minus", false, true},    {"HexZero", true, false}, {"Text", true, true},
        {"Text", false, false},    {"Empty", true, true},    {"Missing", true, true},
        {"Missing", false, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ini.ReadBool("B", c.key, c.defaultValue), c.expected)
            << c.key << " default " << c.defaultValue;
}

// The expected list keeps file order. "1=" and 3 with empty quotes drop out because nothing is
// left as a value, the second "0" because the first one wins, "=no key" because its name is empty,
// and "9" because it stands in a second section of the same name.
TEST_F(IniFileTest, SectionValuesSkipEmptyValuesAndLaterDuplicates) {
    Put(file_, "[History]\r\n0=Arcor\r\n1=\r\n; 5=comment\r\n2 = T-Online \r\nnothing\r\n"
               "3=\"\"\r\n0=duplicate\r\n=no key\r\n4=\"quoted\"\r\n"
               "[history]\r\n9=second section\r\n");
    const TIniFile ini(file_);
    using TValues = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ini.ReadSectionValues("HISTORY"),
              (TValues{{"0", "Arcor"}, {"2", "T-Online"}, {"4", "quoted"}}));
    EXPECT_TRUE(ini.ReadSectionValues("Missing").empty());
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"History"});
}

// Writing ---------------------------------------------------------------------------------

struct TWriteCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    // The raw bytes of the file before the write, in whatever encoding and line ends the case
    // needs.
    std::string before;
    std::string section;
    std::string key;
    // The value as the caller passes it, in UTF-8.
    std::string value;
    // The exact bytes expected afterwards, including the lines the write must not touch.
    std::string after;
    // What reading gives back. It differs from value where the format cannot hold it: "a\r\nb\nc"
    // is stored on one line and comes back as "a  b c", one blank for each CR and LF.
    std::string readBack;
};

// GoogleTest finds this by the argument's type and so prints the case's name; without it a failure
// would show the parameter as a dump of bytes.
void PrintTo(const TWriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileWriteTest : public IniFileTest, public testing::WithParamInterface<TWriteCase> {};

// Compares the complete file and not only the value read back, so a write that tidied other lines
// would fail here.
TEST_P(IniFileWriteTest, ChangesOnlyWhatItMust) {
    const TWriteCase& c = GetParam();
    Put(file_, c.before);
    TIniFile ini(file_);
    ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
    EXPECT_EQ(Slurp(file_), c.after);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.readBack);
    // Nothing but the target may remain, so a temporary file used for the write has to be gone by
    // now.
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});
}

// A replacement keeps the spelling of the key, the blanks up to the value and the line end: "  Key
// =  old value  " becomes "  Key  =  new". A new key goes after the last key line of the section,
// before trailing comments and blank lines, and ends in CRLF even in an LF file. A last line
// without an end gets one first. With duplicate keys or sections the first is changed, the one
// that reading finds. Texts with a NUL are given with their length, as a plain literal would stop
// there.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileWriteTest,
    testing::Values(
        TWriteCase{"ReplaceLf", "[S]\nA=1\nB=2\n[T]\nB=5\n", "S", "B", "3",
                   "[S]\nA=1\nB=3\n[T]\nB=5\n", "3"},
        TWriteCase{"ReplaceKeepsSpellingBlanksAndCrLf", "[S]\r\n  Key  =  old value  \r\n;c\r\n",
                   "s", "KEY", "new", "[S]\r\n  Key  =  new\r\n;c\r\n", "new"},
        TWriteCase{"ReplaceEmpty", "[S]\nK=\nL=1\n", "S", "K", "x", "[S]\nK=x\nL=1\n", "x"},
        TWriteCase{"ReplaceBlankValue", "[S]\nK =   \n", "S", "K", "x", "[S]\nK =x\n", "x"},
        TWriteCase{"ReplaceQuoted", "[S]\nK=\"old\"\n", "S", "K", "new", "[S]\nK=new\n", "new"},
        TWriteCase{"ReplaceWithEmpty", "[S]\nK=old\n", "S", "K", "", "[S]\nK=\n", ""},
        TWriteCase{"ReplaceLastLineWithoutEnd", "[S]\nK=1", "S", "K", "22", "[S]\nK=22", "22"},
        TWriteCase{"ReplaceFirstOfDuplicateKeys", "[S]\nK=1\nk=2\n", "S", "K", "9",
                   "[S]\nK=9\nk=2\n", "9"},
        TWriteCase{"ReplaceInFirstOfDuplicateSections", "[S]\nK=1\n[s]\nK=2\n", "S", "K", "9",
                   "[S]\nK=9\n[s]\nK=2\n", "9"},
        TWriteCase{"ReplaceUmlautSection", "[\xdcmlaut]\nK=1\n", "ümlaut", "K", "2",
                   "[\xdcmlaut]\nK=2\n", "2"},
        TWriteCase{"AddAfterLastKeyLine", "[S]\nA=1\ngarbage\n; note\n\n[T]\nX=1\n", "S", "B", "2",
                   "[S]\nA=1\nB=2\r\ngarbage\n; note\n\n[T]\nX=1\n", "2"},
        TWriteCase{"AddToSectionWithoutKeys", "[S]\n; only a comment\n[T]\n", "S", "B", "2",
                   "[S]\nB=2\r\n; only a comment\n[T]\n", "2"},
        TWriteCase{"AddAfterLastLineWithoutEnd", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\r\nB=2\r\n",
                   "2"},
        TWriteCase{"AddAfterHeaderWithoutEnd", "[S]", "S", "B", "2", "[S]\r\nB=2\r\n", "2"},
        TWriteCase{"AddToFirstOfDuplicateSections", "[S]\nA=1\n[T]\n[s]\nC=3\n", "S", "B", "2",
                   "[S]\nA=1\nB=2\r\n[T]\n[s]\nC=3\n", "2"},
        TWriteCase{"AddSection", "[T]\nX=1\n", "S", "B", "2", "[T]\nX=1\n[S]\r\nB=2\r\n", "2"},
        TWriteCase{"AddSectionAfterLineWithoutEnd", "[T]\nX=1", "S", "B", "2",
                   "[T]\nX=1\r\n[S]\r\nB=2\r\n", "2"},
        TWriteCase{"AddSectionToEmptyFile", "", "S", "B", "2", "[S]\r\nB=2\r\n", "2"},
        TWriteCase{"KeyBeforeAnySectionDoesNotCount", "K=1\n", "S", "K", "2", "K=1\n[S]\r\nK=2\r\n",
                   "2"},
        TWriteCase{"BracketWithoutCloseIsNoHeader", "[S\nA=1\n", "S", "A", "2",
                   "[S\nA=1\n[S]\r\nA=2\r\n", "2"},
        TWriteCase{"NamesAreTrimmed", "", " S ", " B ", "2", "[S]\r\nB=2\r\n", "2"},
        TWriteCase{"LineBreaksInValueBecomeBlanks", "[S]\nN=1\n", "S", "B", "a\r\nb\nc",
                   "[S]\nN=1\nB=a  b c\r\n", "a  b c"},
        TWriteCase{"SectionNameWithBracket", "[Entry]\nKey=1\n", "Entry]ISDN", "Key", "2",
                   "[Entry]\nKey=1\n[Entry]ISDN]\r\nKey=2\r\n", "2"},
        TWriteCase{"ValueThatLooksLikeSyntax", "", "S", "K", "[T] ;x=y", "[S]\r\nK=[T] ;x=y\r\n",
                   "[T] ;x=y"},
        TWriteCase{"Windows1252WhileTheTextFits", "", "S", "K", std::string("€ä\0ÿ", 8),
                   std::string("[S]\r\nK=\x80\xe4\0\xff\r\n", 13), std::string("€ä\0ÿ", 8)}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is treated as an empty one: the header and the key are written with CRLF, and no
// blank line comes before the first section.
TEST_F(IniFileTest, WriteCreatesTheFile) {
    TIniFile ini(file_);
    ASSERT_TRUE(ini.WriteString("Konfiguration", "Zone", "City"));
    EXPECT_EQ(Slurp(file_), "[Konfiguration]\r\nZone=City\r\n");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});
}

TEST_F(IniFileTest, KeyByKeyWritesReadBack) {
    TIniFile ini(file_);
    ASSERT_TRUE(ini.WriteInteger("Fenster", "XPos", 336));
    ASSERT_TRUE(ini.WriteInteger("Fenster", "YPos", -12));
    ASSERT_TRUE(ini.WriteBool("Konfiguration", "ImmerVorne", true));
    ASSERT_TRUE(ini.WriteBool("Konfiguration", "Minimiert", false));
    ASSERT_TRUE(ini.WriteString("Konfiguration", "WarnZeitMin", "05,00"));
    // Writes XPos a second time: the value must change in place, ahead of YPos, instead of being
    // added as a second line. INT_MIN also tests the one value whose positive counterpart does not
    // fit an int.
    ASSERT_TRUE(ini.WriteInteger("Fenster", "XPos", INT_MIN));
    ASSERT_TRUE(ini.WriteInteger("Konfiguration", "Ver", 752));
    // Sections stand in the order of their first write and keys in the order they were added to
    // their section, although the calls went back and forth between the two sections.
    EXPECT_EQ(Slurp(file_), "[Fenster]\r\nXPos=-2147483648\r\nYPos=-12\r\n"
                            "[Konfiguration]\r\nImmerVorne=1\r\nMinimiert=0\r\n"
                            "WarnZeitMin=05,00\r\nVer=752\r\n");
    EXPECT_EQ(ini.ReadInteger("Fenster", "XPos", 0), INT_MIN);
    EXPECT_TRUE(ini.ReadBool("Konfiguration", "ImmerVorne", false));
    EXPECT_FALSE(ini.ReadBool("Konfiguration", "Minimiert", true));
}

// Each of these names would come back as something else. Written as they are, "a=b" would read as
// key "a", ";K" as a comment, a name with CR or LF would break its line in two, and names of
// blanks are empty once trimmed.
TEST_F(IniFileTest, NamesThatCannotBeReadBackAreRefused) {
    const std::string before = "[S]\r\nK=1\r\n";
    Put(file_, before);
    TIniFile ini(file_);
    const std::pair<std::string, std::string> refused[] = {
        {"", "K"},    {"  ", "K"}, {"S\nT", "K"}, {"S\rT", "K"}, {"S", ""},     {"S", " \t "},
        {"S", "a=b"}, {"S", "[T"}, {"S", ";K"},   {"S", "K\n"},  {"S", "A\rB"}, {"S", "="},
    };
    for (const auto& [section, key] : refused) {
        EXPECT_FALSE(ini.WriteString(section, key, "2")) << section << "/" << key;
        // Checked inside the loop, so a refused write that still changed the file is reported with
        // the names that caused it.
        EXPECT_EQ(Slurp(file_), before) << section << "/" << key;
    }
    // The name is refused before a file is made, so no empty file is left behind.
    TIniFile missing(folder_ / "new.ini");
    EXPECT_FALSE(missing.WriteString("S", "a=b", "1"));
    EXPECT_FALSE(fs::exists(missing.FileName()));
}

// Erasing ---------------------------------------------------------------------------------

struct TEraseCase {
    const char* name;
    // The raw bytes of the file before the section is erased.
    std::string before;
    // The name passed to EraseSection; it may differ in case from the header in the file.
    std::string section;
    // The exact bytes that must be left.
    std::string after;
};

// Prints the case's name on failure instead of the bytes of the structure.
void PrintTo(const TEraseCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileEraseTest : public IniFileTest, public testing::WithParamInterface<TEraseCase> {};

TEST_P(IniFileEraseTest, RemovesWholeSections) {
    const TEraseCase& c = GetParam();
    Put(file_, c.before);
    TIniFile ini(file_);
    // Succeeds also when the section is not there, as in the case "Missing": the wanted state is
    // already reached.
    ASSERT_TRUE(ini.EraseSection(c.section));
    EXPECT_EQ(Slurp(file_), c.after);
    EXPECT_TRUE(ini.ReadSectionValues(c.section).empty());
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});
}

// A section reaches from its header to the next header, so its comments and blank lines go with
// it. Erasing removes every section of that name, while a write changes only the first. Lines
// before the first header belong to no section and stay, and "[B" without "]" is an ordinary line
// of section A.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileEraseTest,
    testing::Values(
        TEraseCase{"Middle", "[A]\nx=1\n[B]\ny=2\n; c\n\n[C]\nz=3\n", "b", "[A]\nx=1\n[C]\nz=3\n"},
        TEraseCase{"LastWithoutLineEnd", "[A]\nx=1\n[B]\ny=2", "B", "[A]\nx=1\n"},
        TEraseCase{"AllDuplicates", "[B]\n1=1\n[A]\n[b]\n2=2\n", "B", "[A]\n"},
        TEraseCase{"KeepsLinesBeforeFirstSection", "k=0\n[B]\ny=2\n[A]\n", "B", "k=0\n[A]\n"},
        TEraseCase{"CrLf", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "[B]\r\ny=2\r\n"},
        TEraseCase{"Missing", "[A]\nx=1\n", "B", "[A]\nx=1\n"},
        TEraseCase{"BracketWithoutCloseIsNoHeader", "[A]\n[B\nq=1\n", "B", "[A]\n[B\nq=1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, EraseAndRewriteLeavesNoStaleDuplicate) {
    // How the per-entry sections are saved: erase, then write the lines again.
    Put(file_,
        "[Arcor]\r\n0=old\r\n1=old\r\n[Konfiguration]\r\nZone=City\r\n[ARCOR]\r\n2=stale\r\n");
    TIniFile ini(file_);
    // Both "[Arcor]" and "[ARCOR]" have to go. If the second stayed, it would be the first match
    // for the following write, and the new entry would land beside the stale "2".
    ASSERT_TRUE(ini.EraseSection("Arcor"));
    ASSERT_TRUE(ini.WriteString("Arcor", "0", "new"));
    EXPECT_EQ(Slurp(file_), "[Konfiguration]\r\nZone=City\r\n[Arcor]\r\n0=new\r\n");
    EXPECT_EQ(ini.ReadString("Arcor", "2", "none"), "none");
}

TEST_F(IniFileTest, EraseOnMissingFileCreatesNothing) {
    TIniFile ini(file_);
    // Erasing from a missing file counts as done, and unlike a write it gives no reason to create
    // the file.
    EXPECT_TRUE(ini.EraseSection("History"));
    EXPECT_FALSE(fs::exists(file_));
}

// Failures and file handling --------------------------------------------------------------

TEST_F(IniFileTest, ReadOnlyFileIsAFailedWriteAndStaysUnchanged) {
    const std::string before = "[Konfiguration]\r\nZone=City\r\n";
    Put(file_, before);
    // Takes the write bits from everyone but leaves the folder writable. A new file could still be
    // put in the old one's place, so the refusal has to come from the file's own permission bits.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TIniFile ini(file_);
    // Also when run as root, who could write the file anyway.
    EXPECT_FALSE(ini.WriteString("Konfiguration", "Zone", "Region50"));
    // Writing the value that is already there fails too, so the result tells whether the file can
    // be saved and does not depend on what it holds.
    EXPECT_FALSE(ini.WriteString("Konfiguration", "Zone", "City")); // unchanged value
    EXPECT_FALSE(ini.WriteString("Neu", "Key", "1"));
    EXPECT_FALSE(ini.EraseSection("Konfiguration"));
    EXPECT_EQ(Slurp(file_), before);
    EXPECT_EQ(PermissionBits(file_), 0444u);
    // The object stays usable after failed writes and still reads the old value.
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", ""), "City");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});
}

// A write creates the file but not the folders above it; the missing folder must still be missing
// afterwards.
TEST_F(IniFileTest, MissingFolderIsAFailedWrite) {
    TIniFile ini(folder_ / "missing" / "KOSTOLUX.INI");
    EXPECT_FALSE(ini.WriteString("Konfiguration", "Zone", "City"));
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", "dflt"), "dflt");
}

// A directory under the file's name must be neither replaced nor removed, even an empty one, and
// reading it gives the default instead of an error.
TEST_F(IniFileTest, FolderInPlaceOfTheFileIsAFailedWrite) {
    fs::create_directory(file_);
    TIniFile ini(file_);
    EXPECT_FALSE(ini.WriteString("Konfiguration", "Zone", "City"));
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", "dflt"), "dflt");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});
}

// The file may hold user names and, without a keyring, passwords in a reversible form.
TEST_F(IniFileTest, NewFileIsTheUsersAlone) {
    // With a mask of 0 nothing is taken from the mode a file is created with, so 0600 can only
    // come from the code that creates it. The second file, made under 022, shows that the usual
    // mask gives the same result.
    const mode_t oldMask = ::umask(0);
    TIniFile ini(file_);
    const bool written = ini.WriteString("Konfiguration", "Zone", "City");
    ::umask(022);
    TIniFile other(folder_ / "other.INI");
    const bool otherWritten = other.WriteString("S", "K", "1");
    ::umask(oldMask);
    // The results are checked only now, after the old mask is back: a failed ASSERT leaves the
    // test at once and would otherwise leave the changed mask to the tests that follow in this
    // process.
    ASSERT_TRUE(written);
    ASSERT_TRUE(otherWritten);
    EXPECT_EQ(PermissionBits(file_), 0600u);
    EXPECT_EQ(PermissionBits(other.FileName()), 0600u);
}

// Both modes differ from the 0600 of a new file, so they can only be right if they were taken over
// from the old file. Writing and erasing are each tested with a mode of their own.
TEST_F(IniFileTest, ReplacementKeepsPermissionBits) {
    Put(file_, "[S]\nK=1\n");
    ::chmod(file_.c_str(), 0640);
    TIniFile ini(file_);
    ASSERT_TRUE(ini.WriteString("S", "K", "2"));
    EXPECT_EQ(PermissionBits(file_), 0640u);
    ::chmod(file_.c_str(), 0604);
    ASSERT_TRUE(ini.EraseSection("S"));
    EXPECT_EQ(PermissionBits(file_), 0604u);
}

// The numeric owner and group of a file, also used as the identity a child process takes on.
struct TOwner final {
    uid_t uid;
    gid_t gid;
};

// Follows symlinks, like PermissionBits, and returns zeroes after recording the failure if stat
// fails.
TOwner OwnerOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return {info.st_uid, info.st_gid};
}

// Writes one value as another user, in a child process; whether the write succeeded.
bool WriteAs(const TOwner& writer, const fs::path& file) {
    // A child process is needed because setting all three user IDs gives up root for good; the
    // test itself must stay root to prepare the next case.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: groups first, then the group ID, the user ID last, because once the
        // user ID has changed the process may no longer change its groups. Dropping the
        // supplementary groups keeps root's own groups from helping the writer.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(writer.gid, writer.gid, writer.gid) != 0 ||
            ::setresuid(writer.uid, writer.uid, writer.uid) != 0)
            ::_exit(2);
        // The child reports through its exit code: 0 for written, 1 for a refused write, 2 for a
        // failed change of user. It leaves by _exit so that it does not run the test program's
        // exit handlers or flush its copied output buffers a second time.
        TIniFile ini(file);
        ::_exit(ini.WriteString("S", "K", "2") ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    // Code 2 must fail the test here; otherwise the cases that expect a refused write would pass
    // without a write having been tried.
    EXPECT_NE(WEXITSTATUS(status), 2) << "could not become " << writer.uid << ":" << writer.gid;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(IniFileTest, ReplacementKeepsTheOwnerOrIsNotMade) {
    // Only root may give a file to another user, so without root the cases cannot be set up.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    const TOwner user{12345, 12345};
    const TOwner other{23456, 23456};
    const TOwner root{0, 0};
    struct TCase final {
        const char* what;
        TOwner file;
        TOwner writer;
        bool written;
        // The owner and group expected after the attempt, whether or not the write was made.
        TOwner after;
    };
    // The owner must survive, the group only where the writer may set it. Root can restore both,
    // so nothing changes hands. User 12345 cannot give a new file to 23456, so that write is
    // refused and the old content stays. Writing his own file with group 34567, which he is not
    // in, succeeds, and the file takes his group 12345.
    const TCase cases[] = {
        {"root writes a user's file", user, root, true, user},
        {"root keeps a group the user is not in", {12345, 34567}, root, true, {12345, 34567}},
        {"another user's file stays theirs", other, user, false, other},
        {"a user's own file with a foreign group", {12345, 34567}, user, true, user},
    };
    // Anyone may put the temporary file beside the target.
    fs::permissions(folder_, fs::perms::all);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        Put(file_, "[S]\nK=1\n");
        // Done anew for each case, since the file left by the case before keeps its last owner and
        // Put does not change it.
        ASSERT_EQ(::chown(file_.c_str(), c.file.uid, c.file.gid), 0);
        // Everyone may write the file, so a refused write cannot be due to the permission bits;
        // only the question of the owner is left to decide.
        ASSERT_EQ(::chmod(file_.c_str(), 0666), 0);
        EXPECT_EQ(WriteAs(c.writer, file_), c.written);
        EXPECT_EQ(Slurp(file_), c.written ? "[S]\nK=2\n" : "[S]\nK=1\n");
        EXPECT_EQ(OwnerOf(file_).uid, c.after.uid);
        EXPECT_EQ(OwnerOf(file_).gid, c.after.gid);
        EXPECT_EQ(PermissionBits(file_), 0666u);
        EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});
    }
}

TEST_F(IniFileTest, SymlinkStaysAndItsTargetIsWritten) {
    fs::create_directory(folder_ / "real");
    Put(folder_ / "real" / "target.ini", "[S]\nK=1\n");
    fs::create_symlink("real/target.ini", file_); // relative to the link's folder
    TIniFile ini(file_);
    ASSERT_TRUE(ini.WriteString("S", "K", "2"));
    // Replacing the link itself by a regular file would cut it off from the real file, so the link
    // must still be one.
    EXPECT_TRUE(fs::is_symlink(file_));
    EXPECT_EQ(Slurp(folder_ / "real" / "target.ini"), "[S]\nK=2\n");
    // The target's folder is checked as well, because a temporary file for this write could have
    // been left there and not beside the link.
    EXPECT_EQ(FolderEntries(folder_ / "real"), std::vector<std::string>{"target.ini"});

    // A dangling link gets its target created.
    const fs::path dangling = folder_ / "dangling.ini";
    fs::create_symlink(folder_ / "real" / "new.ini", dangling);
    TIniFile viaDangling(dangling);
    ASSERT_TRUE(viaDangling.WriteString("S", "K", "3"));
    EXPECT_TRUE(fs::is_symlink(dangling));
    // The folder "real" exists and only the file is missing, so the target is made as any new file
    // is, with CRLF.
    EXPECT_EQ(Slurp(folder_ / "real" / "new.ini"), "[S]\r\nK=3\r\n");
}

TEST_F(IniFileTest, SymlinkLoopIsAFailedWrite) {
    // The two links point at each other, so following them never reaches a file; the write must
    // give up with false, and reading falls back to the default.
    fs::create_symlink(folder_ / "b.ini", folder_ / "a.ini");
    fs::create_symlink(folder_ / "a.ini", folder_ / "b.ini");
    TIniFile ini(folder_ / "a.ini");
    EXPECT_FALSE(ini.WriteString("S", "K", "1"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "a.ini"));
    EXPECT_EQ(ini.ReadString("S", "K", "dflt"), "dflt");
}

// Damaged files ---------------------------------------------------------------------------

std::string Garbage(std::size_t size, std::uint32_t seed) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        // Unsigned arithmetic wraps by definition, so the same seed gives the same bytes in every
        // run and a failure can be repeated.
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of such a generator repeat after a short period.
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

struct TDamage {
    const char* name;
    // Written in front of the intact section, so it may end in the middle of a line.
    std::string bytes;
};

// Keeps the failure output short; some cases hold a hundred thousand bytes or more.
void PrintTo(const TDamage& c, std::ostream* os) {
    *os << c.name;
}

// The parameter is the damage; the test itself adds the intact section behind it.
class IniFileDamageTest : public IniFileTest, public testing::WithParamInterface<TDamage> {};

// The damage is followed by one intact section; everything must stay readable and writable,
// and the damaged bytes must survive the writes.
TEST_P(IniFileDamageTest, StaysReadableAndWritable) {
    // Begins with a line end so that an unfinished last line of the damage is closed and "[Good]"
    // starts a line of its own.
    const std::string tail = "\r\n[Good]\r\nKey=Value\r\n";
    const std::string before = GetParam().bytes + tail;
    Put(file_, before);
    TIniFile ini(file_);
    EXPECT_EQ(ini.ReadString("Good", "Key", ""), "Value");
    (void)ini.ReadSections();
    (void)ini.ReadSectionValues("Good");
    (void)ini.ReadInteger("x", "y", 0);

    // Three kinds of change after the damage: replace a value, add a key, add a section. Each has
    // to find its place in the file without rewriting the bytes in front.
    ASSERT_TRUE(ini.WriteString("Good", "Key", "New"));
    ASSERT_TRUE(ini.WriteString("Good", "Added", "1"));
    ASSERT_TRUE(ini.WriteString("Neu", "Key", "2"));
    EXPECT_EQ(Slurp(file_), GetParam().bytes + "\r\n[Good]\r\nKey=New\r\nAdded=1\r\n"
                                               "[Neu]\r\nKey=2\r\n");
    EXPECT_EQ(ini.ReadString("Good", "Key", ""), "New");
    EXPECT_EQ(ini.ReadInteger("Good", "Added", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Neu", "Key", 0), 2);

    // Erasing both sections must bring back the damage followed by one line end. That line end
    // closes the last damaged line and so belongs to what comes before "[Good]".
    ASSERT_TRUE(ini.EraseSection("Neu"));
    ASSERT_TRUE(ini.EraseSection("Good"));
    EXPECT_EQ(Slurp(file_), GetParam().bytes + "\r\n");
}

// Takes its own copy of the bytes, so it can change them and hand them back.
std::string WithoutChar(std::string bytes, char c) {
    std::erase(bytes, c);
    return bytes;
}

// The garbage has its "[" removed because a chance header, or even a second "[Good]", would change
// the expected result. The text with NULs is given with its length of 25. LongLineWithoutBreak is
// 1048576 bytes with no line end, and in CtrlZAtEnd the section after the 0x1A must still be
// found.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFileDamageTest,
    testing::Values(
        // Binary garbage without "[": no section can appear in it.
        TDamage{"BinaryGarbage", WithoutChar(Garbage(200000, 1), '[')},
        TDamage{"NulBytes", std::string("[Kon\0fig]\n\0\0K\0ey=va\0lue\n\0", 25)},
        TDamage{"LongLine", "[Other]\nLong=" + std::string(100000, 'x') + "\nNext=1"},
        TDamage{"LongLineWithoutBreak", std::string(1 << 20, 'y')},
        TDamage{"OpenBracket", "[\n[[[\n[Half\n=\n==\n]\n]]["},
        TDamage{"KeyBeforeAnySection", "Key=Stray\nKey=Stray2"},
        TDamage{"OnlyCarriageReturns", "[A]\rK=1\r\r\r"},
        TDamage{"CtrlZAtEnd", "[A]\r\nK=1\r\n\x1a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, DamagedLinesInsideASectionDoNotHideItsKeys) {
    // Three bad lines stand between good keys: one of 100000 characters without "=", one with a
    // value far beyond the limit, and one whose name consists of NUL bytes. None of them ends the
    // section, so "Last" is still found in it.
    Put(file_, "[Good]\n" + std::string(100000, 'z') + "\nKey=1\nLong=" + std::string(100000, 'v') +
                   "\n" + std::string("\0\0=\0\n", 5) + "Last=2");
    const TIniFile ini(file_);
    EXPECT_EQ(ini.ReadInteger("Good", "Key", 0), 1);
    EXPECT_EQ(ini.ReadString("Good", "Long", ""), std::string(1023, 'v'));
    EXPECT_EQ(ini.ReadInteger("Good", "Last", 0), 2);
}

// Text beyond Windows-1252 ------------------------------------------------------------

const std::string Bom = "\xEF\xBB\xBF";

// Folder and file names a user may have: a localised Downloads folder, Greek, Japanese.
const std::vector<std::string> ForeignTexts = {
    "/home/anna/Загрузки/kostolux.LOG",
    "/home/eleni/Λήψεις/ήχος.wav",
    "/home/kenji/ダウンロード/音.wav",
    "Ελλάδα & Россия & 日本 € ä",
};

TEST_F(IniFileTest, TextBeyondWindows1252RoundTripsThroughTheFile) {
    const std::string before =
        "; von Hand\r\n[Konfiguration]\r\nZone=City\r\nSound=Gr\xfc\xdf.wav\r\n"
        "[Andere]\r\nK=\xe4\r\n";
    // Starts as a Windows-1252 file with one byte for each umlaut, so the change of encoding can
    // be seen in lines the write does not name: the bytes fc df of "Sound" must come out as the
    // UTF-8 for "üß".
    Put(file_, before);
    {
        TIniFile ini(file_);
        // This one value does not fit Windows-1252, and a file has a single encoding, so all the
        // other lines must be converted with it.
        ASSERT_TRUE(ini.WriteString("Konfiguration", "LogFile", ForeignTexts[0]));
    }
    // The whole file went over to UTF-8 with its mark; nothing else changed.
    EXPECT_EQ(Slurp(file_), Bom +
                                "; von Hand\r\n[Konfiguration]\r\nZone=City\r\nSound=Grüß.wav\r\n"
                                "LogFile=" +
                                ForeignTexts[0] + "\r\n[Andere]\r\nK=ä\r\n");
    TIniFile ini(file_);
    for (std::size_t i = 1; i < ForeignTexts.size(); ++i)
        ASSERT_TRUE(ini.WriteString("Konfiguration", "K" + std::to_string(i), ForeignTexts[i]));
    // Section and key names may lie outside Windows-1252 too, not only values.
    ASSERT_TRUE(ini.WriteString("Профиль Ω", "Имя", "東京"));

    // A separate object, so the results come from the file and not from anything the writing
    // object may hold.
    const TIniFile again(file_);
    EXPECT_EQ(again.ReadString("konfiguration", "LOGFILE", ""), ForeignTexts[0]);
    for (std::size_t i = 1; i < ForeignTexts.size(); ++i)
        EXPECT_EQ(again.ReadString("Konfiguration", "K" + std::to_string(i), ""), ForeignTexts[i]);
    EXPECT_EQ(again.ReadString("Konfiguration", "Sound", ""), "Grüß.wav");
    EXPECT_EQ(again.ReadString("Andere", "K", ""), "ä");
    // Without regard to case in Cyrillic and Greek too.
    EXPECT_EQ(again.ReadString("ПРОФИЛЬ ω", "имя", ""), "東京");
    EXPECT_EQ(again.ReadSections(),
              (std::vector<std::string>{"Konfiguration", "Andere", "Профиль Ω"}));
    // The mark must still come first after several more writes; without it the file would be read
    // as Windows-1252.
    EXPECT_TRUE(Slurp(file_).starts_with(Bom));

    // A new file whose first text needs more than Windows-1252.
    TIniFile fresh(folder_ / "new.INI");
    ASSERT_TRUE(fresh.WriteString("Профиль", "0", "Ωmega"));
    // A new file starts with the mark as soon as its first text needs it, while one whose text
    // fits Windows-1252 gets none.
    EXPECT_EQ(Slurp(fresh.FileName()), Bom + "[Профиль]\r\n0=Ωmega\r\n");
}

TEST_F(IniFileTest, Windows1252FilesStayByteForByte) {
    const std::string before = "[Konfiguration]\r\nSound=C:\\Kl\xe4nge\\\x80.wav\r\nZone=City\r\n"
                               "\x81\x8d\x8f\x90\x9d undefined bytes\r\n";
    Put(file_, before);
    TIniFile ini(file_);
    // Byte e4 reads as "ä" and byte 80 as "€", both given back in UTF-8.
    EXPECT_EQ(ini.ReadString("Konfiguration", "Sound", ""), "C:\\Klänge\\€.wav");
    // Writing back the value just read must give the same bytes, so decoding and encoding have to
    // be exact opposites.
    ASSERT_TRUE(ini.WriteString("Konfiguration", "Sound", "C:\\Klänge\\€.wav"));
    ASSERT_TRUE(ini.WriteString("Konfiguration", "Bilanzo", "/opt/Bilanz/Öl"));
    // "Ö" is stored as the single byte d6, as it fits the code page. The new key stands after
    // "Zone", the last key line, and in front of the line of undefined bytes.
    EXPECT_EQ(Slurp(file_),
              "[Konfiguration]\r\nSound=C:\\Kl\xe4nge\\\x80.wav\r\nZone=City\r\n"
              "Bilanzo=/opt/Bilanz/\xd6l\r\n\x81\x8d\x8f\x90\x9d undefined bytes\r\n");
    // Going over to UTF-8 keeps even the bytes the code page leaves undefined.
    ASSERT_TRUE(ini.WriteString("Konfiguration", "Zone", "Зона"));
    TIniFile after(file_);
    EXPECT_EQ(after.ReadString("Konfiguration", "Sound", ""), "C:\\Klänge\\€.wav");
    EXPECT_EQ(after.ReadString("Konfiguration", "Zone", ""), "Зона");
    // The file now holds only text that would fit Windows-1252 again, yet it keeps its mark and
    // stays UTF-8.
    ASSERT_TRUE(after.WriteString("Konfiguration", "Zone", "City"));
    const std::string utf8 = Slurp(file_);
    ASSERT_TRUE(utf8.starts_with(Bom));
    // Each undefined byte becomes the character of the same number, so 0x81 turns into U+0081, two
    // bytes in UTF-8. Nothing is dropped or replaced by a question mark.
    EXPECT_NE(utf8.find("\r\n\u0081\u008d\u008f\u0090\u009d undefined bytes\r\n"),
              std::string::npos);
}

TEST_F(IniFileTest, Utf8FilesAreReadAsUtf8) {
    {
        const std::string mark = Bom;
        Put(file_, mark + "[Настройки]\nПуть=/tmp/Загрузки\nLang=" + std::string(1100, 'x') +
                       "\nCut=" + std::string(1100, 'z') + "Ж\n[Konfiguration]\nZone=Ωmega\n");
        TIniFile ini(file_);
        EXPECT_EQ(ini.ReadString("настройки", "ПУТЬ", ""), "/tmp/Загрузки");
        EXPECT_EQ(ini.ReadString("Konfiguration", "Zone", ""), "Ωmega");
        ASSERT_TRUE(ini.WriteString("Konfiguration", "Zone", "City"));
        // The mark and the untouched lines keep their bytes, and the LF line ends stay as well.
        EXPECT_TRUE(Slurp(file_).starts_with(mark + "[Настройки]\nПуть=/tmp/Загрузки\n"));
        EXPECT_NE(Slurp(file_).find("Zone=City\n"), std::string::npos);
    }
    // Without the mark it is Windows-1252, also where its bytes happen to be UTF-8 as well:
    // a write must not change how the rest reads.
    Put(file_, "[Konfiguration]\nSound=\xc3\xa4 \xc6\nZone=City\n");
    TIniFile cp1252(file_);
    // c3 a4 would be "ä" in UTF-8, but each byte is read by itself here, as "Ã" and "¤". The lone
    // c6 gives "Æ".
    EXPECT_EQ(cp1252.ReadString("Konfiguration", "Sound", ""), "Ã¤ Æ");
    ASSERT_TRUE(cp1252.WriteString("Konfiguration", "Sound", "Ã¤"));
    EXPECT_EQ(Slurp(file_), "[Konfiguration]\nSound=\xc3\xa4\nZone=City\n");
    // The value now holds just c3 a4, so the whole file would also be valid UTF-8. It must still
    // read as two characters, since the mark alone decides and not a guess from the bytes.
    EXPECT_EQ(cp1252.ReadString("Konfiguration", "Sound", ""), "Ã¤");
    // A value is cut by characters, never inside one.
    const std::string longValue = std::string(1021, 'a') + "ЖЖЖ";
    // 1021 letters and three "Ж" are 1024 characters, one too many. The cut takes off one whole
    // "Ж" and leaves 1023 characters in 1025 bytes; counting bytes would have kept just one.
    Put(file_, Bom + "[S]\nK=" + longValue + "\n");
    EXPECT_EQ(TIniFile(file_).ReadString("S", "K", ""), std::string(1021, 'a') + "ЖЖ");
    EXPECT_EQ(TIniFile(file_).ReadString("S", "Missing", longValue), std::string(1021, 'a') + "ЖЖ");
}

// The limit counts characters, so the UTF-8 given back may be longer than 1023 bytes.
TEST_F(IniFileTest, TheCutCountsCharactersNotTheBytesGivenBack) {
    // Here the file holds one byte for each character, while the result needs two.
    Put(file_, "[S]\r\nUmlaut=" + std::string(1100, '\xe4') + "\r\n");
    std::string umlauts;
    for (int i = 0; i < 1023; ++i)
        umlauts += "ä";
    const std::string read = TIniFile(file_).ReadString("S", "Umlaut", "");
    // 1023 characters of two bytes each.
    EXPECT_EQ(read.size(), 2046u);
    EXPECT_EQ(read, umlauts);

    // A byte-order mark inside a value and NUL bytes are characters like any other.
    const std::string nul(3, '\0');
    const std::string value = std::string(1000, 'x') + Bom + "[F" + nul + std::string(30, 'y');
    // The file's own mark is removed on reading, but the same three bytes inside the value must
    // stay.
    Put(file_, Bom + "[S]\r\nGridHeight=" + value);
    const TIniFile utf8(file_);
    // The mark counts as one character: 1000 letters, 1 mark, "[F" with 2 and 3 NULs make 1006,
    // which leaves room for 17 of the 30 "y" up to 1023.
    const std::string cut = std::string(1000, 'x') + Bom + "[F" + nul + std::string(17, 'y');
    EXPECT_EQ(utf8.ReadString("S", "GridHeight", ""), cut);
    // ReadSectionValues must cut at the same place as ReadString.
    const auto values = utf8.ReadSectionValues("S");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].second, cut);
}

// Once: one read, one write --------------------------------------------------------------

// One save's worth of changes, applied to a file by both kinds of access.
void ApplySave(TIniFile& ini) {
    ini.WriteInteger("Fenster", "XPos", 12);
    // The key is spelled differently from the "Zone" in the prepared files, so this replaces the
    // value and keeps the file's spelling.
    ini.WriteString("Konfiguration", "zone", "Region50");
    ini.WriteString("konfiguration", "Neu", "1");
    // Reads a value set one line before. An object that keeps its changes in memory must answer
    // from them here, or "?" would be written.
    ini.WriteString("Konfiguration", "Neu2", ini.ReadString("Konfiguration", "Neu", "?"));
    ini.EraseSection("Provider");
    ini.WriteString("Provider", "0", "anna");
    ini.WriteString("Provider", "1", "x");
    // Writes "0" a second time; the later value must win and stay in the place of the first,
    // before "1".
    ini.WriteString("Provider", "0", "berta");
    ini.WriteString("Leer", "K", "v");
    // The section made one line above goes again under another spelling, so no empty header may be
    // left from it.
    ini.EraseSection("leer");
    // Needs more than Windows-1252, so the change to UTF-8 falls in the middle of the save, with
    // another write still to come.
    ini.WriteString("History", "0", "Ωmega");
    ini.WriteString("Konfiguration", "Sound", "/tmp/Загрузки/a.wav");
}

TEST_F(IniFileTest, OnceGivesTheSameFileAsKeyByKey) {
    // Starting points that lead down different paths: an empty file, a plain CRLF file, an LF file
    // with a duplicate section and no last line end, a Windows-1252 file and one already in UTF-8.
    const std::vector<std::string> befores = {
        "",
        "[Fenster]\r\nXPos=1\r\n[Konfiguration]\r\nZone=City\r\n[Provider]\r\n0=old\r\n",
        "; "
        "c\n[Provider]\n0=x\n[Konfiguration]\nZONE=City\nNeu=\n[provider]\n2=dup\n[Fenster]\nYPos="
        "3",
        "[Konfiguration]\r\nSound=Kl\xe4nge\r\n[Leer]\r\n",
        Bom + "[Konfiguration]\nZone=Ωmega\n",
    };
    for (const std::string& before : befores) {
        SCOPED_TRACE(before);
        const fs::path perCall = folder_ / "per-call.INI";
        Put(perCall, before);
        Put(file_, before);
        TIniFile slow(perCall);
        // With the default access each call changes the file by itself, so this copy is finished
        // without a commit and serves as the model for the other.
        ApplySave(slow);
        TIniFile once(file_, TIniFile::TAccess::Once);
        ApplySave(once);
        EXPECT_EQ(Slurp(file_), before) << "nothing is written before the commit";
        ASSERT_TRUE(once.Commit());
        // The two files are compared with each other and not with a fixed text, so the rules for
        // placing lines have to be the same in both kinds of access.
        EXPECT_EQ(Slurp(file_), Slurp(perCall));
        // After the commit the object still answers from memory, and that must agree with what a
        // fresh object reads from the file.
        EXPECT_EQ(once.ReadSections(), TIniFile(perCall).ReadSections());
        EXPECT_EQ(once.ReadSectionValues("Provider"),
                  TIniFile(perCall).ReadSectionValues("Provider"));
    }
}

TEST_F(IniFileTest, OnceReadsTheFileOnceAndWritesItOnce) {
    Put(file_, "[S]\r\nK=1\r\n");
    TIniFile ini(file_, TIniFile::TAccess::Once);
    // The first read takes in the whole file; later calls work on that copy.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    // Changes by others after the read are not seen by this copy.
    Put(file_, "[S]\r\nK=2\r\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    ASSERT_TRUE(ini.WriteString("S", "L", "3"));
    // The new key is only in memory so far; the file still holds what the other writer left.
    EXPECT_EQ(Slurp(file_), "[S]\r\nK=2\r\n");
    ASSERT_TRUE(ini.Commit());
    // A commit writes the whole copy and does not merge: "K" goes back to 1, and the 2 written in
    // between is lost. Keep the time between the first read and the commit short where others may
    // write the file.
    EXPECT_EQ(Slurp(file_), "[S]\r\nK=1\r\nL=3\r\n");
    // The object can be used again after a commit; the next one builds on the copy just written,
    // so "L" is still there.
    ASSERT_TRUE(ini.WriteString("S", "K", "4"));
    ASSERT_TRUE(ini.Commit());
    EXPECT_EQ(Slurp(file_), "[S]\r\nK=4\r\nL=3\r\n");
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});

    // What a killed writer left goes also with a save that changes nothing.
    const std::string leftover = ".KOSTOLUX.INI.999999-AbCdEf";
    // A hidden name made of a dot, the target's name and a suffix, standing for a temporary file
    // whose writer did not finish.
    Put(folder_ / leftover, "[S]\r\nK=half");
    TIniFile unchanged(file_, TIniFile::TAccess::Once);
    // The value is already 4, so the file's content would not change, but the commit must still
    // clear the leftover away.
    ASSERT_TRUE(unchanged.WriteString("S", "K", "4"));
    ASSERT_TRUE(unchanged.Commit());
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"KOSTOLUX.INI"});

    // Without writes a commit writes nothing, not even a missing file.
    TIniFile missing(folder_ / "missing.INI", TIniFile::TAccess::Once);
    EXPECT_EQ(missing.ReadString("S", "K", "d"), "d");
    // Erasing a section that is not there leaves nothing to save, so the commit after it succeeds
    // without creating the file.
    EXPECT_TRUE(missing.EraseSection("S"));
    EXPECT_TRUE(missing.Commit());
    EXPECT_FALSE(fs::exists(missing.FileName()));
}

TEST_F(IniFileTest, OnceCommitOnAFileThatCannotBeWrittenLeavesItAsItWas) {
    const std::string before = "[Konfiguration]\r\nZone=City\r\n";
    Put(file_, before);
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TIniFile ini(file_, TIniFile::TAccess::Once);
    // With this access a write reports only that the change was taken into memory, so it is true
    // even for a read-only file. The failure shows in Commit alone, and callers must check its
    // result.
    EXPECT_TRUE(ini.WriteString("Konfiguration", "Zone", "Region50"));
    EXPECT_TRUE(ini.WriteString("Neu", "Key", "1"));
    EXPECT_FALSE(ini.Commit());
    EXPECT_EQ(Slurp(file_), before);
    // An unchanged value too: a save on a read-only file always fails.
    TIniFile same(file_, TIniFile::TAccess::Once);
    EXPECT_TRUE(same.WriteString("Konfiguration", "Zone", "City"));
    // Fails although nothing would change, the same rule that the single writes follow on a
    // read-only file.
    EXPECT_FALSE(same.Commit());

    fs::create_directory(folder_ / "dir.INI");
    TIniFile folder(folder_ / "dir.INI", TIniFile::TAccess::Once);
    EXPECT_TRUE(folder.WriteString("S", "K", "1"));
    // The same goes for a directory under the file's name: the write is accepted in memory, the
    // commit fails, and the directory stays.
    EXPECT_FALSE(folder.Commit());
    EXPECT_TRUE(fs::is_directory(folder_ / "dir.INI"));
}

} // namespace
} // namespace kostolux
