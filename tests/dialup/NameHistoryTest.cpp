// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/NameHistory.h"

#include "settings/IniFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace kostolux {
namespace {

namespace fs = std::filesystem;

// Tests the history of connection names kept in the [History] section of an INI file, newest first
// under the keys 0 to 9. Each test works on a file in a folder of its own that does not exist as a
// file until a name is remembered or the test writes it. Names go in through Remember and come
// back through Read, while the raw bytes are read in binary mode so that line ends and encoding
// can be checked exactly.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class NameHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests apart that run at the same time in several
        // processes.
        dir_ = fs::temp_directory_path() /
               ("kostolux-history-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ini_ = dir_ / "kostolux.INI";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    fs::path ini_;
};

// Reading alone must cope with the missing file. The comparison of bytes pins down the section
// header, the CRLF line ends and the single byte FC for "ü".
TEST_F(NameHistoryTest, NoFileGivesNoNamesAndTheFirstNameCreatesIt) {
    TNameHistory history(ini_);
    EXPECT_TRUE(history.Read().empty());
    ASSERT_TRUE(history.Remember("Büro"));
    EXPECT_EQ(history.Read(), std::vector<std::string>{"Büro"});
    EXPECT_EQ(TIniFile(ini_).ReadString("History", "0", ""), "Büro");
    EXPECT_EQ(Slurp(ini_), "[History]\r\n0=B\xfcro\r\n") << "Windows-1252 while it fits";
}

// Names of any alphabet keep their spelling; the same name in other case moves to the top.
TEST_F(NameHistoryTest, NamesBeyondWindows1252AreKept) {
    TNameHistory history(ini_);
    for (const char* n : {"Büro", "Дача", "Σπίτι", "東京", "ДАЧА"})
        ASSERT_TRUE(history.Remember(n)) << n;
    // Five calls leave four names, because "ДАЧА" replaces "Дача". Case is therefore compared
    // beyond ASCII, and the latest spelling wins.
    EXPECT_EQ(history.Read(), (std::vector<std::string>{"ДАЧА", "東京", "Σπίτι", "Büro"}));
    ASSERT_TRUE(history.Remember("σΠΊΤΙ"));
    EXPECT_EQ(history.Read(), (std::vector<std::string>{"σΠΊΤΙ", "ДАЧА", "東京", "Büro"}));
}

TEST_F(NameHistoryTest, ControlCharactersOfANameAreStoredVisiblyAndBreakNoLine) {
    TNameHistory history(ini_);
    ASSERT_TRUE(history.Remember("Alpha"));
    // Each control character becomes a question mark. Written raw, the line break would make
    // "[Fenster]" a section header of its own and split the file.
    ASSERT_TRUE(history.Remember("De\rmo\n[Fenster]\tX"));
    EXPECT_EQ(history.Read(), (std::vector<std::string>{"De?mo?[Fenster]?X", "Alpha"}));
    EXPECT_EQ(Slurp(ini_), "[History]\r\n0=De?mo?[Fenster]?X\r\n1=Alpha\r\n");
}

TEST_F(NameHistoryTest, ANameInOtherCaseMovesToTheTopWithTheNewSpelling) {
    TNameHistory history(ini_);
    for (const char* n : {"a", "b", "Provider", "c"})
        history.Remember(n);
    // The list was c, Provider, b, a. The old spelling is taken out and the new one put in front,
    // so the others keep their order.
    history.Remember("PROVIDER");
    EXPECT_EQ(history.Read(), (std::vector<std::string>{"PROVIDER", "c", "b", "a"}));
}

TEST_F(NameHistoryTest, TheEleventhNamePushesOutTheOldest) {
    TNameHistory history(ini_);
    // n0 to n10 are eleven names for ten places, so n0 falls out and n1 ends under key 9. Key 10
    // gives the default, so no surplus line is left in the file.
    for (int i = 0; i < 11; ++i)
        history.Remember("n" + std::to_string(i));
    const auto names = history.Read();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "n10");
    EXPECT_EQ(names.back(), "n1");
    EXPECT_EQ(TIniFile(ini_).ReadString("History", "9", ""), "n1");
    EXPECT_EQ(TIniFile(ini_).ReadString("History", "10", "-"), "-");
}

TEST_F(NameHistoryTest, OtherSectionsStayAndAReadOnlyFileReportsFailure) {
    { std::ofstream(ini_) << "[Konfiguration]\r\nZone=City\r\n[History]\r\n0=alt\r\n"; }
    TNameHistory history(ini_);
    ASSERT_TRUE(history.Remember("neu"));
    EXPECT_EQ(TIniFile(ini_).ReadString("Konfiguration", "Zone", ""), "City");
    EXPECT_EQ(history.Read(), (std::vector<std::string>{"neu", "alt"}));
    fs::permissions(ini_, fs::perms::owner_read | fs::perms::group_read);
    // A failed write must be reported and must leave the list as it was, without "drei".
    EXPECT_FALSE(history.Remember("drei"));
    EXPECT_EQ(history.Read(), (std::vector<std::string>{"neu", "alt"}));
}

} // namespace
} // namespace kostolux
