/*
 * Checks where the lobby socket and the client's runtime folder live, and when that folder counts
 * as private. The socket path is built from the folder and a hash of the lobby title; the folder
 * comes from XDG_RUNTIME_DIR or a per-user /tmp fallback. EnsurePrivateRuntimeDir either makes the
 * folder with mode 0700 or refuses anything at that path that is not a private folder of this
 * user. Tests that touch the folder run on RuntimeDirTest, whose ZindleDir() and Xdg() give the
 * paths in use.
 */
#include "platform/qt/lobby_channel_path.h"

#include "runtime_dir_test.h"
#include "scoped_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zindle::platform::qt {
namespace {

using testing::RuntimeDirTest;
using testing::ScopedEnv;

class LobbyChannelPathTest : public RuntimeDirTest {};

// The file name keeps only the first 16 hex digits of the digest, between "lobby-" and ".sock"; an
// empty title still gets a name of its own.
TEST_F(LobbyChannelPathTest, SocketIsNamedAfterTheTitlesSha256) {
    // printf 'Quillon山庄' | sha256sum  ->  07cdfa46e4ddb8cb9dbf4e7b...
    EXPECT_EQ(LobbySocketPath("Quillon\xE5\xB1\xB1\xE5\xBA\x84"), ZindleDir() + "/lobby-07cdfa46e4ddb8cb.sock");
    // printf '' | sha256sum  ->  e3b0c44298fc1c14...
    EXPECT_EQ(LobbySocketPath(""), ZindleDir() + "/lobby-e3b0c44298fc1c14.sock");
}

TEST(ZindleRuntimeDir, FollowsXdgRuntimeDirOrFallsBackToTmp) {
    const std::string fallback = "/tmp/zindle-" + std::to_string(geteuid());
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An empty value is treated like an unset one: both fall back to /tmp/zindle- followed by the
    // effective user id.
    for (const Case& c : {Case{"/run/user/4242", "/run/user/4242/zindle"}, Case{"", fallback},
                          Case{std::nullopt, fallback}}) {
        ScopedEnv env("XDG_RUNTIME_DIR", c.xdg);
        EXPECT_EQ(ZindleRuntimeDir(), c.expected) << c.xdg.value_or("(unset)");
    }
}

class PrivateRuntimeDirTest : public RuntimeDirTest {};

TEST_F(PrivateRuntimeDirTest, MissingFolderIsMadePrivate) {
    std::string dir;
    // Given an out pointer, it reports the folder it made.
    ASSERT_TRUE(EnsurePrivateRuntimeDir(&dir));
    EXPECT_EQ(dir, ZindleDir());
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner's read, write and search bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(EnsurePrivateRuntimeDir(nullptr));  // and it is accepted as it stands
}

TEST_F(PrivateRuntimeDirTest, FolderOthersCouldReachIsRefused) {
    const std::string dir = ZindleDir();
    // A private target, so the link case can fail only for being a link.
    const std::string elsewhere = Xdg() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);

    struct Case {
        const char* what;
        std::function<bool()> make;  // false: the case cannot be set up here
    };
    // Each case puts something at the folder's path that is not a private folder owned by the
    // caller, and each must be refused.
    const Case cases[] = {
        {"mode 0755", [&] { return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0755) == 0; }},
        {"mode 0770", [&] { return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0770) == 0; }},
        {"mode 0701", [&] { return mkdir(dir.c_str(), 0700) == 0 && chmod(dir.c_str(), 0701) == 0; }},
        {"link to a private folder", [&] { return symlink(elsewhere.c_str(), dir.c_str()) == 0; }},
        {"plain file", [&] {
             std::FILE* f = std::fopen(dir.c_str(), "w");
             return f != nullptr && std::fclose(f) == 0 && chmod(dir.c_str(), 0600) == 0;
         }},
        {"someone else's folder", [&] {
             // Only root can give a folder away.
             return geteuid() == 0 && mkdir(dir.c_str(), 0700) == 0 && chown(dir.c_str(), 65534, 65534) == 0;
         }},
    };
    // Whatever the previous case left is removed first: rmdir takes a folder, unlink takes a link
    // or a file, and the call that does not match simply fails.
    for (const Case& c : cases) {
        rmdir(dir.c_str());
        unlink(dir.c_str());
        if (!c.make()) {
            std::printf("note: %s is not checked here (needs root)\n", c.what);
            continue;
        }
        EXPECT_FALSE(EnsurePrivateRuntimeDir(nullptr)) << c.what;
    }
    rmdir(dir.c_str());
    unlink(dir.c_str());
}

// The XDG folder itself is not created when it is missing.
TEST(PrivateRuntimeDir, MissingXdgRuntimeDirIsNotCreated) {
    ScopedEnv env("XDG_RUNTIME_DIR", std::string("/nonexistent/zindle-test-run"));
    EXPECT_FALSE(EnsurePrivateRuntimeDir(nullptr));
}

}  // namespace
}  // namespace zindle::platform::qt
