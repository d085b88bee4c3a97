// SPDX-License-Identifier: GPL-3.0-or-later
// The keyring and sound modules are loaded when first used; a module that is not there
// leaves the feature unavailable with its usual answer, and everything else working.
#include "platform/OnDemand.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "dialup/Passwords.h"
#include "platform/SecretServiceStore.h"
#include "platform/Sound.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kostolux {
namespace {

namespace fs = std::filesystem;
using test::TScopedEnvironment;

struct TModuleCase {
    const char* module;
    const char* entry;
};

constexpr TModuleCase Modules[] = {
    {"keyring", "KostoluxCreateSecretStore"},
    {"sound", "KostoluxCreateSoundOutput"},
};

class TCountingBell final : public IBell {
public:
    explicit TCountingBell(int& rings) : rings_(rings) {}
    bool Ring() override {
        ++rings_;
        return true;
    }

private:
    int& rings_;
};

TEST(OnDemandModules, BuiltModulesAreFoundAndAFolderOfTheirOwnIsUsedAlone) {
    const TScopedEnvironment noOverride("KOSTOLUX_MODULE_DIR", std::nullopt);
    test::TTempFolder folder;
    const fs::path own = folder.Path() / "модули Ελληνικά 模块";
    fs::create_directories(own);
    for (const auto& [module, entry] : Modules) {
        SCOPED_TRACE(module);
        std::string error;
        void* found = OnDemandSymbol(module, entry, &error);
        ASSERT_NE(found, nullptr) << error;
        EXPECT_EQ(OnDemandSymbol(module, "NoSuchEntry", &error), nullptr);
        EXPECT_NE(error.find("NoSuchEntry"), std::string::npos) << error;

        // A folder named by the variable is the only place looked in.
        const TScopedEnvironment empty("KOSTOLUX_MODULE_DIR", own.string());
        EXPECT_EQ(OnDemandSymbol(module, entry, &error), nullptr);
        EXPECT_NE(error.find(OnDemandFileName(module)), std::string::npos) << error;
    }
}

TEST(OnDemandModules, KeyringModuleMissingMeansNoKeyringNotACrash) {
    test::TTempFolder folder;
    const TScopedEnvironment hidden("KOSTOLUX_MODULE_DIR", folder.Path().string());
    const auto store = CreateSecretServiceStore();
    EXPECT_EQ(store->Lookup("key").state, TSecretState::Unavailable);
    EXPECT_FALSE(store->Store("key", "label", "secret"));

    // The options page then shows its "no keyring" placeholder and asks at every dial.
    TPasswordProtection passwords(*store);
    EXPECT_FALSE(passwords.KeyringAvailable());
    EXPECT_EQ(passwords.ProtectPassword("geheim"), "");
}

TEST(OnDemandModules, SoundModuleMissingFallsBackToTheBell) {
    test::TTempFolder folder;
    const TScopedEnvironment hidden("KOSTOLUX_MODULE_DIR", folder.Path().string());
    int rings = 0;
    TDesktopSound sound([] { return true; }, CreateCanberraOutput(),
                        std::make_unique<TCountingBell>(rings));
    // False makes the options dialog show the row's message and a signal beep instead.
    EXPECT_FALSE(sound.PlayFileAsync("/usr/share/sounds/alsa/Front_Center.wav"));
    sound.Beep();
    sound.Beep();
    EXPECT_EQ(rings, 2);
}

TEST(OnDemandModules, UnknownModuleNameIsReportedMissing) {
    const TScopedEnvironment noOverride("KOSTOLUX_MODULE_DIR", std::nullopt);
    const auto store = CreateSecretServiceStore("no-such-module");
    EXPECT_EQ(store->Lookup("key").state, TSecretState::Unavailable);
    const auto output = CreateCanberraOutput("no-such-module");
    EXPECT_EQ(output->PlayEvent(BeepSoundEvent), TPlayResult::NoOutput);
}

} // namespace
} // namespace kostolux
