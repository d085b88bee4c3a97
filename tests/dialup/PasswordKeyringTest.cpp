// SPDX-License-Identifier: GPL-3.0-or-later
// The passwords with the desktop's keyring: a GNOME keyring on a session bus of the test's
// own.
#include "PrivateKeyring.h"
#include "core/Cp1252.h"
#include "dialup/Passwords.h"
#include "platform/SecretServiceStore.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kostolux {
namespace {

// Tests secret storage and password protection against a real keyring started for the tests alone.
// The keyring is started once for the whole suite and shared, so items and the password key stay
// in it from one test to the next. Each test makes its own store and protection objects, which is
// how a further run of the program is imitated. If the keyring could not be started, every test is
// skipped with the reason instead of failing.
class PasswordKeyringTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keyring = new test::TPrivateKeyring(true); }
    static void TearDownTestSuite() {
        delete keyring;
        keyring = nullptr;
    }
    void SetUp() override {
        if (!keyring->Problem().empty())
            GTEST_SKIP() << keyring->Problem();
    }

    static test::TPrivateKeyring* keyring;
};

test::TPrivateKeyring* PasswordKeyringTest::keyring = nullptr;

TEST_F(PasswordKeyringTest, SecretsAreStoredAndFound) {
    const auto store = CreateSecretServiceStore();
    // A name that was never stored is reported as Missing, which is distinct from a keyring that
    // gives no answer. Storing under the same name again replaces the secret.
    EXPECT_EQ(store->Lookup("kostolux-test-item").state, TSecretState::Missing);
    ASSERT_TRUE(store->Store("kostolux-test-item", "Test", "abc123"));
    const TSecretLookup found = store->Lookup("kostolux-test-item");
    EXPECT_EQ(found.state, TSecretState::Found);
    EXPECT_EQ(found.secret, "abc123");
    ASSERT_TRUE(store->Store("kostolux-test-item", "Test", "replaced"));
    EXPECT_EQ(store->Lookup("kostolux-test-item").secret, "replaced");
}

TEST_F(PasswordKeyringTest, ProtectedPasswordsSurviveTheRun) {
    // Both values outlive the block below, which stands for the first run. Its store and
    // protection objects are gone before the second run starts, so the key can only come from the
    // keyring.
    std::string first;
    std::string second;
    {
        const auto store = CreateSecretServiceStore();
        TPasswordProtection passwords(*store);
        ASSERT_TRUE(passwords.KeyringAvailable());
        first = passwords.ProtectPassword("Grüße 123");
        second = passwords.ProtectPassword("Grüße 123");
        EXPECT_TRUE(IsProtectedPassword(first));
        // The same password protected twice gives different text, and both forms must still open
        // with the one key.
        EXPECT_NE(first, second);
        EXPECT_EQ(passwords.RevealPassword(first), "Grüße 123");
    }
    // A new run reads the key back from the keyring.
    const auto store = CreateSecretServiceStore();
    TPasswordProtection passwords(*store);
    EXPECT_EQ(passwords.RevealPassword(first), "Grüße 123");
    EXPECT_EQ(passwords.RevealPassword(second), "Grüße 123");
    const TSecretLookup key = store->Lookup(PasswordKeyName);
    ASSERT_EQ(key.state, TSecretState::Found);
    EXPECT_EQ(key.secret.size(), 64u);

    std::string tampered = first;
    // Position 10 lies behind the three-character prefix, within the nonce. The choice between e
    // and f makes sure the digit really changes and stays valid hex.
    tampered[10] = tampered[10] == 'f' ? 'e' : 'f';
    EXPECT_EQ(passwords.RevealPassword(tampered), "");
}

TEST_F(PasswordKeyringTest, ScrambledPasswordIsRewrittenProtected) {
    const auto store = CreateSecretServiceStore();
    TPasswordProtection passwords(*store);
    // The scrambled bytes are taken as Windows-1252 and turned into UTF-8, the form such a value
    // has once it is read from an old settings file.
    const std::string old = Cp1252ToUtf8(ScramblePassword("geheim"));
    const std::string saved = passwords.StoredForSaving(old);
    EXPECT_TRUE(IsProtectedPassword(saved));
    EXPECT_EQ(passwords.RevealPassword(saved), "geheim");
}

TEST_F(PasswordKeyringTest, AStoppedKeyringAnswersNothing) {
    std::string stored;
    {
        const auto store = CreateSecretServiceStore();
        TPasswordProtection passwords(*store);
        stored = passwords.ProtectPassword("geheim");
        ASSERT_FALSE(stored.empty());
    }
    // This stops the keyring shared by the suite, and nothing here starts it again. Tests that
    // need it have to come before this one.
    keyring->StopKeyring();
    const auto store = CreateSecretServiceStore();
    // Unavailable, not Missing: taking a silent keyring for an empty one would invite making a
    // second key, and values under the first could no longer be opened.
    EXPECT_EQ(store->Lookup(PasswordKeyName).state, TSecretState::Unavailable);
    EXPECT_FALSE(store->Store("kostolux-test-item", "Test", "x"));
    TPasswordProtection passwords(*store);
    EXPECT_FALSE(passwords.KeyringAvailable());
    // Without the key the result is empty, so the plain password is never handed back for storing.
    EXPECT_EQ(passwords.ProtectPassword("geheim"), "");
    EXPECT_EQ(passwords.RevealPassword(stored), "");
}

} // namespace
} // namespace kostolux
