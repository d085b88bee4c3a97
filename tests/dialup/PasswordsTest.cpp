// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/Passwords.h"

#include "FakeSecretStore.h"
#include "TempFolder.h"
#include "core/Cp1252.h"
#include "dialup/EntryList.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace kostolux {
namespace {

using test::TMemorySecretStore;
using Mode = TMemorySecretStore::TMode;

// The scrambled form as an older file holds it, turned into this program's UTF-8.
std::string OldScrambled(const std::string& password) {
    // The password goes to Windows-1252 first because the mask works on single bytes of that code
    // page: "ü" is FC and becomes 7C. Masking the UTF-8 bytes would give two bytes for it and not
    // match the old form.
    return Cp1252ToUtf8(ScramblePassword(Utf8ToCp1252(password)));
}

// The mask flips the top bit of each byte, so 'a', 61, becomes E1, and applying it twice gives the
// text back.
TEST(ScramblePasswordTest, CombinesEveryByteWithTheMask) {
    EXPECT_EQ(ScramblePassword("abc"), "\xe1\xe2\xe3");
    // The length is given because the strings contain a zero byte, at which a plain literal would
    // be cut off.
    EXPECT_EQ(ScramblePassword(std::string("\x80\x00\xff", 3)), std::string("\x00\x80\x7f", 3));
    EXPECT_EQ(ScramblePassword(ScramblePassword("geheim 123")), "geheim 123");
    EXPECT_EQ(ScramblePassword(""), "");
}

class PasswordsTest : public ::testing::Test {
protected:
    TMemorySecretStore secrets;
    TPasswordProtection passwords{secrets};
};

TEST_F(PasswordsTest, ProtectedFormRevealsThePassword) {
    for (const std::string text : {"x", "geheim", "Grüße, ß und €", "with \"quotes\" = ~;"}) {
        const std::string stored = passwords.ProtectPassword(text);
        EXPECT_TRUE(stored.starts_with("K1:")) << stored;
        // After the prefix "K1:" come a nonce of 24 bytes, 16 further bytes and as many bytes as
        // the password has in UTF-8, each as two hex digits. For "geheim" that is 3 + 2 * 46 = 95
        // characters.
        EXPECT_EQ(stored.size(), 3 + 2 * (24 + 16 + text.size()));
        EXPECT_EQ(stored.find(text), std::string::npos);
        // The search starts behind the prefix, whose letter K and colon are no hex digits.
        EXPECT_EQ(stored.find_first_not_of("0123456789abcdef", 3), std::string::npos);
        EXPECT_EQ(passwords.RevealPassword(stored), text);
    }
}

TEST_F(PasswordsTest, EveryProtectionUsesAFreshNonce) {
    const std::string first = passwords.ProtectPassword("geheim");
    const std::string second = passwords.ProtectPassword("geheim");
    EXPECT_NE(first, second);
    // The 24 nonce bytes take 48 digits from position 3. Comparing them apart shows that the nonce
    // itself differs and not just the text behind it.
    EXPECT_NE(first.substr(3, 48), second.substr(3, 48)); // the nonces
    EXPECT_EQ(passwords.RevealPassword(second), "geheim");
}

TEST_F(PasswordsTest, OneKeyIsMadeAndKeptInTheKeyring) {
    const std::string stored = passwords.ProtectPassword("geheim");
    ASSERT_EQ(secrets.secrets.size(), 1u);
    EXPECT_EQ(secrets.secrets.begin()->second.size(), 64u);
    passwords.ProtectPassword("noch eins");
    // The key is made at the first protection and used again for the second, so the store is
    // written once.
    EXPECT_EQ(secrets.stores, 1);
    // Another run finds the key in the keyring.
    TPasswordProtection nextRun(secrets);
    EXPECT_EQ(nextRun.RevealPassword(stored), "geheim");
    // Without that key the value cannot be opened.
    TMemorySecretStore otherKeyring;
    // This protection has an empty keyring, so the value made under the other key gives an empty
    // result.
    TPasswordProtection elsewhere(otherKeyring);
    EXPECT_EQ(elsewhere.RevealPassword(stored), "");
}

TEST_F(PasswordsTest, AlteredValuesRevealNothing) {
    const std::string stored = passwords.ProtectPassword("geheim");
    std::string flipped = stored;
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    std::string nonceFlipped = stored;
    // Index 3 is the first digit of the nonce, while the change above hits the last digit of the
    // value. Both stay valid hex, so only the check on opening can reject them.
    nonceFlipped[3] = nonceFlipped[3] == 'a' ? 'b' : 'a';
    // The other values break the form: one byte missing, cut off inside the nonce, an odd number
    // of digits, letters that are not hex, nothing behind the prefix and a character outside
    // ASCII. The 80 letters g have just the length of a value with an empty password, so there the
    // digits alone are at fault.
    for (const std::string& bad :
         {flipped, nonceFlipped, stored.substr(0, stored.size() - 2), stored.substr(0, 40),
          stored + "0", stored + "zz", std::string("K1:"), std::string("K1:zz"),
          std::string("K1:") + std::string(80, 'g'), stored.substr(0, 10) + "\xc3\xa4"})
        EXPECT_EQ(passwords.RevealPassword(bad), "") << bad;
}

TEST_F(PasswordsTest, ScrambledFormOfOlderFilesIsRevealed) {
    EXPECT_EQ(passwords.RevealPassword(OldScrambled("geheim")), "geheim");
    EXPECT_EQ(passwords.RevealPassword(OldScrambled("Müller!")), "Müller!");
    // An empty value means no password and passes through as empty.
    EXPECT_EQ(passwords.RevealPassword(""), "");
}

TEST_F(PasswordsTest, SavingRewritesTheScrambledFormProtected) {
    const std::string old = OldScrambled("geheim");
    const std::string saved = passwords.StoredForSaving(old);
    // The result must carry the protected form, and revealing it must give the password and not
    // the scrambled text.
    EXPECT_TRUE(IsProtectedPassword(saved));
    EXPECT_EQ(passwords.RevealPassword(saved), "geheim");
    // Already protected and empty values stay as they are.
    EXPECT_EQ(passwords.StoredForSaving(saved), saved);
    EXPECT_EQ(passwords.StoredForSaving(""), "");
}

// A way in which the keyring fails to serve. The name becomes part of the test's name, where
// GoogleTest does not accept spaces.
struct TNoKeyringCase {
    const char* name;
    Mode mode;
};

std::ostream& operator<<(std::ostream& out, const TNoKeyringCase& c) {
    return out << c.name;
}

class NoKeyringTest : public ::testing::TestWithParam<TNoKeyringCase> {};

TEST_P(NoKeyringTest, NothingIsStoredAndOldValuesStay) {
    TMemorySecretStore secrets;
    secrets.mode = GetParam().mode;
    TPasswordProtection passwords(secrets);
    // A keyring that answers but refuses the key is only found out by storing it.
    if (GetParam().mode != Mode::ReadOnly) {
        EXPECT_FALSE(passwords.KeyringAvailable());
    }
    // For the read-only keyring this call is what finds the refusal: the key cannot be stored, so
    // nothing is protected with it. Only afterwards does KeyringAvailable answer false, which
    // makes the order of these two lines matter.
    EXPECT_EQ(passwords.ProtectPassword("geheim"), "");
    EXPECT_FALSE(passwords.KeyringAvailable());
    const std::string old = OldScrambled("geheim");
    // Where no protected form can be made, the scrambled value is kept unchanged. Returning an
    // empty one would lose the user's password at the next save.
    EXPECT_EQ(passwords.StoredForSaving(old), old);
    EXPECT_EQ(passwords.RevealPassword(old), "geheim");
}

INSTANTIATE_TEST_SUITE_P(Cases, NoKeyringTest,
                         ::testing::Values(TNoKeyringCase{"Absent", Mode::Absent},
                                           TNoKeyringCase{"Locked", Mode::Locked},
                                           TNoKeyringCase{"RefusesWrites", Mode::ReadOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordKeyTest, AKeyThatCannotBeReadIsNeverReplaced) {
    TMemorySecretStore secrets;
    std::string stored;
    {
        TPasswordProtection first(secrets);
        stored = first.ProtectPassword("geheim");
    }
    // A copy of the good key, put back at the end to show that the first value still opens.
    const auto key = secrets.secrets;
    secrets.mode = Mode::Locked;
    {
        TPasswordProtection locked(secrets);
        // A locked keyring may well hold a key that cannot be seen. Making a new one here would
        // leave all values under the old key unreadable, so protecting has to fail.
        EXPECT_EQ(locked.ProtectPassword("neu"), "");
        EXPECT_EQ(locked.RevealPassword(stored), "");
    }
    // A key of a form this program did not write is not overwritten either.
    secrets.mode = Mode::Open;
    secrets.secrets.begin()->second = "not hex";
    {
        TPasswordProtection odd(secrets);
        EXPECT_EQ(odd.ProtectPassword("neu"), "");
    }
    // The single store is the one from the first protection. Neither the locked keyring nor the
    // odd key led to another.
    EXPECT_EQ(secrets.stores, 1);
    secrets.secrets = key;
    TPasswordProtection unlocked(secrets);
    EXPECT_EQ(unlocked.RevealPassword(stored), "geheim");
}

TEST(PasswordFileTest, ScrambledPasswordIsWrittenProtectedAtTheNextSave) {
    test::TTempFolder folder;
    const auto iniPath = folder.Path() / "kostolux.INI";
    // 0x80 turns "geheim" into Windows-1252 letters: "çåèåéí".
    test::WriteBytes(iniPath, "[Provider]\r\n0=anna\r\n1=" + ScramblePassword("geheim") + "\r\n");
    TMemorySecretStore secrets;
    TPasswordProtection passwords(secrets);
    TEntryList entries(passwords);
    // The entry's name is also the name of its section in the file, so the list must be set before
    // the profiles are loaded.
    entries.SetEntries({"Provider"});
    TIniFile ini(iniPath);
    entries.LoadProfiles(ini);
    EXPECT_EQ(entries.RevealPassword(0), "geheim");

    // Loading only reveals the password. It is the save that turns the scrambled value under key 1
    // into the protected form.
    ASSERT_TRUE(entries.SaveProfiles(ini));
    const std::string written = ini.ReadString("Provider", "1", "");
    EXPECT_TRUE(IsProtectedPassword(written)) << written;
    // The raw bytes are searched as well, so that no copy of the old form is left anywhere in the
    // file.
    EXPECT_EQ(test::ReadBytes(iniPath).find(ScramblePassword("geheim")), std::string::npos);
    // Loading again takes the password from what was just written, and no longer from the
    // scrambled text.
    entries.LoadProfiles(ini);
    EXPECT_EQ(entries.RevealPassword(0), "geheim");
}

TEST(PasswordFileTest, WithoutKeyringTheScrambledPasswordStaysInTheFile) {
    test::TTempFolder folder;
    const auto iniPath = folder.Path() / "kostolux.INI";
    const std::string scrambled = ScramblePassword("geheim");
    test::WriteBytes(iniPath, "[Provider]\r\n1=" + scrambled + "\r\n");
    TMemorySecretStore secrets;
    secrets.mode = Mode::Absent;
    TPasswordProtection passwords(secrets);
    TEntryList entries(passwords);
    entries.SetEntries({"Provider"});
    TIniFile ini(iniPath);
    entries.LoadProfiles(ini);
    ASSERT_TRUE(entries.SaveProfiles(ini));
    // ReadString returns UTF-8, hence the conversion of the expected value. The next check looks
    // at the file itself, where the scrambled letters must still be single Windows-1252 bytes on a
    // line of their own.
    EXPECT_EQ(ini.ReadString("Provider", "1", ""), Cp1252ToUtf8(scrambled));
    EXPECT_NE(test::ReadBytes(iniPath).find("\r\n1=" + scrambled + "\r\n"), std::string::npos)
        << "the same bytes as before";
    // The scrambled form needs no key, so the password can be revealed even without a keyring.
    EXPECT_EQ(entries.RevealPassword(0), "geheim");
}

} // namespace
} // namespace kostolux
