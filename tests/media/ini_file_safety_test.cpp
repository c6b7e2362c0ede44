// Profile files against what anyone may leave in the client's folder: links to devices,
// FIFOs, folders and huge files where a file should be, a link planted where the rewrite
// puts its new file, and other clients rewriting the same file at the same time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "media/ini_file.h"
#include "platform/files.h"
#include "support/child_process.h"

namespace zindle::media {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class IniFileSafety : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("ini-safety-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "info.vq").string();
        ini.SetINIFileName(path);
    }
    void TearDown() override { fs::remove_all(dir); }
    static void WriteText(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string ReadText(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    std::string path;
    ProfileFile ini;
};

// Each of these in the file's place once killed or hung the client. Read, it is a file
// without keys; written, it stays as it was and the write says it failed. Either way at once.
TEST_F(IniFileSafety, WhatIsNoRegularFileReadsAsEmptyAtOnceAndIsNeverReplaced) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        fs::file_type type;  // what stands at the path, before and after
    };
    const Case cases[] = {
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, fs::file_type::symlink},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"a link to a FIFO",
         [this](const std::string& p) {
             ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
             fs::create_symlink(dir / "pipe", p);
         },
         fs::file_type::symlink},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"a file past the size limit",
         [](const std::string& p) {
             WriteText(p, "[web]\r\nsite=http://example.org\r\n");
             fs::resize_file(p, ProfileFile::kMaxFileBytes + 1);  // sparse: costs no disk
         },
         fs::file_type::regular},
        {"a file of nothing but line ends",
         [](const std::string& p) { WriteText(p, "[web]\nsite=http://example.org\n" + std::string(ProfileFile::kMaxFileLines, '\n')); },
         fs::file_type::regular},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        k.make(path);
        const auto outcome = testing::RunInChild(
            [this] {
                if (!ini.GetIniKey("web", "site").empty()) return 1;
                if (ini.WriteIniKey("web", "site", "http://planted.example")) return 2;
                return 0;
            },
            milliseconds(10000), rlim_t{1} << 30);
        EXPECT_TRUE(outcome.finished) << "the read or the write never came back";
        EXPECT_EQ(outcome.exitCode, 0) << "1: read a value, 2: a write said it succeeded, 254 or -1: ended by a fault";
        EXPECT_EQ(fs::symlink_status(path).type(), k.type) << "what stood there was replaced";
    }
    // A link to a regular file is a regular file.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteText(dir / "kept.ini", "[web]\r\nsite=http://example.org\r\n");
    fs::create_symlink(dir / "kept.ini", path);
    EXPECT_EQ(ini.GetIniKey("web", "site"), "http://example.org");
}

// A link planted under a name the rewrite might use for its new file is never written
// through: the file it points to keeps its contents, and the results land in info.vq.
TEST_F(IniFileSafety, APlantedTemporaryLinkIsNeverFollowed) {
    WriteText(dir / "mine.txt", "the user's own text");
    fs::create_symlink(dir / "mine.txt", path + ".tmp");
    fs::create_symlink(dir / "made-by-link", path + ".new");
    WriteText(path, "[juNum:1]\r\nname( 0 )=alice\r\n");
    ::chmod(path.c_str(), 0600);

    ASSERT_TRUE(ini.WriteIniKey("juNum:2", "name( 0 )", "bob"));
    ASSERT_TRUE(ini.WriteIniKey("juNum:3", "name( 0 )", "carol"));
    EXPECT_EQ(ReadText(dir / "mine.txt"), "the user's own text");
    EXPECT_FALSE(fs::exists(dir / "made-by-link"));
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
    EXPECT_EQ(fs::symlink_status(path + ".tmp").type(), fs::file_type::symlink) << "the planted link is left alone";
    EXPECT_EQ(ini.GetIniKey("juNum:1", "name( 0 )"), "alice");
    EXPECT_EQ(ini.GetIniKey("juNum:3", "name( 0 )"), "carol");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the rewritten file keeps its permissions";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"info.vq", "info.vq.lock", "info.vq.new", "info.vq.tmp", "mine.txt"}))
        << "no new file is left behind";

    // The lock file is never written either: a link in its place stops the write.
    fs::remove(path + ".lock");
    fs::create_symlink(dir / "made-by-lock", path + ".lock");
    EXPECT_FALSE(ini.WriteIniKey("juNum:4", "name( 0 )", "dave"));
    EXPECT_FALSE(fs::exists(dir / "made-by-lock"));
    EXPECT_EQ(ini.GetIniKey("juNum:4", "name( 0 )"), "");
}

// Several writers at once, each its own section and a key of a shared one, many times over:
// every write says it succeeded, and every one of them is in the file.
TEST_F(IniFileSafety, SeveralWritersAtOnceLoseNothing) {
    constexpr int kWriters = 4;
    constexpr int kWrites = 40;
    const std::string padding(600, 'x');  // a rewrite long enough for the writers to overlap
    const auto writer = [&](int w) {
        ProfileFile own;
        own.SetINIFileName(path);
        int failed = 0;
        for (int i = 0; i < kWrites; ++i) {
            const std::string n = std::to_string(i);
            if (!own.WriteIniKeys("writer " + std::to_string(w), {{"n", n}, {"pad", padding + n}})) ++failed;
            if (!own.WriteIniKey("shared", "w" + std::to_string(w), n)) ++failed;
        }
        return failed;
    };
    const auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        for (int w = 0; w < kWriters; ++w) {
            EXPECT_EQ(ini.GetIniKey("writer " + std::to_string(w), "n"), std::to_string(kWrites - 1)) << "writer " << w;
            EXPECT_EQ(ini.GetIniKey("shared", "w" + std::to_string(w)), std::to_string(kWrites - 1)) << "writer " << w;
        }
    };

    std::vector<int> failures(kWriters);
    {
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w) threads.emplace_back([&, w] { failures[static_cast<std::size_t>(w)] = writer(w); });
        for (auto& t : threads) t.join();
    }
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0)) << "writes that failed, by thread";
    check("threads");

    fs::remove(path);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(writer(w) == 0 ? 0 : 1);
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a process had writes that failed";
    }
    check("processes");
}

// A writer that holds the lock and never lets go costs the others a bounded wait and a
// write that says it failed, not a window that hangs.
TEST_F(IniFileSafety, AWriterThatNeverLetsGoMakesOthersFailNotHang) {
    ASSERT_TRUE(ini.WriteIniKey("s", "a", "1"));
    {
        const platform::FileLock held(path, milliseconds(0));
        ASSERT_TRUE(held.Held());
        const platform::FileLock second(path, milliseconds(50));
        EXPECT_FALSE(second.Held()) << "the lock excludes another taker";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(ini.WriteIniKey("s", "a", "2"));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_EQ(ini.GetIniKey("s", "a"), "1");
    EXPECT_TRUE(ini.WriteIniKey("s", "a", "3")) << "the lock is free again";
    EXPECT_EQ(ini.GetIniKey("s", "a"), "3");
}

}  // namespace
}  // namespace zindle::media
