// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RuntimeFolder.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kostolux {
namespace {

using test::TScopedEnvironment;
namespace fs = std::filesystem;

// Checks that a TPrivateRuntimeFolder supplies XDG_RUNTIME_DIR when the session has none and takes
// its folder away again, but leaves a session's own folder untouched. The variable is the state
// both sides share, so each test sets it through TScopedEnvironment before making the object. This
// helper reads unset as empty; where the difference matters, the tests call getenv directly.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

TEST(PrivateRuntimeFolderTest, WithoutOneFromTheSessionTheProgramGetsAPrivateFolderForItsLife) {
    for (const char* missing : {"unset", "empty"}) {
        SCOPED_TRACE(missing);
        const TScopedEnvironment runtime("XDG_RUNTIME_DIR", std::string(missing) == "empty"
                                                                ? std::optional<std::string>("")
                                                                : std::nullopt);
        std::string folder;
        {
            const TPrivateRuntimeFolder private_;
            folder = Environment("XDG_RUNTIME_DIR");
            ASSERT_FALSE(folder.empty());
            EXPECT_EQ(private_.Made(), folder);
            struct stat info {};
            // lstat does not follow a symbolic link, so a link to a folder would fail the S_ISDIR
            // check.
            ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_EQ(info.st_uid, ::getuid());
            // What Qt or a sound server leaves there goes with it.
            std::ofstream(folder + "/left-behind") << "x";
        }
        EXPECT_FALSE(fs::exists(folder));
        // Unset in both rounds: a variable that was empty before does not come back as empty.
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    }
}

TEST(PrivateRuntimeFolderTest, TheSessionsFolderStaysAsItIs) {
    test::TTempFolder session;
    const TScopedEnvironment runtime("XDG_RUNTIME_DIR", session.Path().string());
    {
        const TPrivateRuntimeFolder private_;
        EXPECT_TRUE(private_.Made().empty());
        EXPECT_EQ(Environment("XDG_RUNTIME_DIR"), session.Path().string());
    }
    EXPECT_TRUE(fs::is_directory(session.Path()));
    EXPECT_EQ(Environment("XDG_RUNTIME_DIR"), session.Path().string());
}

} // namespace
} // namespace kostolux
