// zindle-lobby --headless end to end: the real program, without a display, launching the
// fake client and talking to it over the lobby channel.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "lobby_test_support.h"

namespace zindle::lobby::test {
namespace {

// Appends the test process id, so suites running side by side pass the lobby different titles; the
// fake client reads the title back from field 12 of its line and turns it into the channel path.
std::string UniqueTitle(const std::string& what) { return what + " " + std::to_string(::getpid()); }

// Each '$' ends a field, so "a$$b$" gives "a", "", "b". Text after the last '$' is kept with an
// "<unterminated>" prefix, so "u1$x$17" gives "u1", "x", "<unterminated>17", which lets the watch
// tests check the trailing number. An empty line gives no fields.
std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find('$', start)) != std::string::npos; start = end + 1)
        fields.push_back(line.substr(start, end - start));
    // start equals the size only when the line ended with '$' or was empty; anything else is a
    // trailing, unterminated piece.
    if (start != line.size()) fields.push_back("<unterminated>" + line.substr(start));
    return fields;
}

// A process that ended but was not reaped yet (its parent was killed) counts as gone.
bool ProcessAlive(qint64 pid) {
    // Signal 0 only asks whether the pid exists and may be signalled; pids of 0 or below are
    // turned away first because kill would read them as process groups.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) != 0) return false;
    // A stat line reads "pid (name) state ...", and the name may itself hold ')' or blanks, so the
    // state letter is found two characters after the last ')': "123 (fake client) Z 1" gives 'Z'.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    // An unreadable or short stat file leaves the kill result standing, so the process counts as
    // alive.
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}

// The three values given to AddFakeClientScript line up with what this test later checks: the nine
// posted numbers, the three sends it reads back, and exit code 7. The credential and proxy
// password reach the lobby only through its environment.
TEST(HeadlessLobby, LaunchesTheClientWithItsLineReportsWhatItPostsAndSendsWhatItIsTold) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    QProcessEnvironment env = LobbyEnvironment();
    env.insert("ZINDLE_LOBBY_CREDENTIAL", "s3cr3t-Cred");
    env.insert("ZINDLE_LOBBY_PROXY_PASSWORD", "pr0xy-Pw");
    AddFakeClientScript(env, d, {"1126 771 61472 1127 1125 22 1024 61728 99999", 3, 7});
    const std::string title = UniqueTitle("zindle lobby");
    HeadlessLobby lobby({"--headless", "--no-launch", "--client", FAKE_CLIENT_BINARY, "--title",
                         QString::fromStdString(title), "--user", "u1", "--host", "127.0.0.2", "--port", "4321",
                         "--location", "杭州市西湖区", "--proxy-type", "5", "--proxy-host", "proxy.test",
                         "--proxy-port", "1080", "--proxy-user", "pu", "--caption", "my table"},
                        env);
    // This wait must come back false: with --no-launch nothing starts until the launch command is
    // written.
    ASSERT_TRUE(lobby.WaitForOutputLine("launched " FAKE_CLIENT_BINARY, 1) == false)
        << "--no-launch waits for the command";
    lobby.Write("launch\n");
    ASSERT_TRUE(lobby.WaitForOutputLine("launched " FAKE_CLIENT_BINARY)) << lobby.Errors();
    // Waiting for the last posted number means all nine reports are out before any command is
    // written, so the "sent" lines follow every "received" line in the output.
    ASSERT_TRUE(lobby.WaitForOutputLine("received 99999 unknown")) << lobby.Errors();
    // Several commands in one write are all run.
    lobby.Write("send 22\nsend 1125\nsend 4294967295\n");
    // The fake client exits once it holds three messages (twelve bytes), and the lobby ends after
    // it, so no quit is needed here.
    ASSERT_TRUE(lobby.WaitExit()) << lobby.Errors();
    EXPECT_FALSE(lobby.Crashed());
    EXPECT_EQ(lobby.ExitCode(), 7) << "the lobby ends with its client's exit code";

    std::vector<std::string> out = lobby.OutputLines();
    ASSERT_FALSE(out.empty());
    // The "listening" line carries a value that differs between runs, so only its prefix is
    // checked before it is dropped from the comparison.
    EXPECT_EQ(out.front().rfind("listening ", 0), 0u) << out.front();
    out.erase(out.begin());
    // The order must match the posting order even though the fake client writes three bytes at a
    // time with 15 ms pauses, so the lobby has to rejoin four-byte messages split across reads.
    EXPECT_EQ(out, (std::vector<std::string>{
                       "launched " FAKE_CLIENT_BINARY,
                       "connected",
                       "received 1126 login under way",
                       "received 771 logged in",
                       "received 61472 minimise the lobby",
                       "received 1127 hand started",
                       "received 1125 hand in progress",
                       "received 22 login try / login failed",
                       "received 1024 no hand / left the table",
                       "received 61728 restore the lobby",
                       "received 99999 unknown",
                       "sent 22 sit at the table again",
                       "sent 1125 state query",
                       "sent 4294967295 unknown",
                       "disconnected",
                       "client exited 7",
                   }));

    // One argument: fifteen `$`-terminated fields, in their order.
    const std::string args = ReadFile(FakeClientArgsFile(d));
    // The fake client writes every argument followed by a NUL, so one trailing NUL and none inside
    // means exactly one argument.
    ASSERT_FALSE(args.empty());
    ASSERT_EQ(args.back(), '\0');
    const std::string line = args.substr(0, args.size() - 1);
    ASSERT_EQ(line.find('\0'), std::string::npos) << "more than one argument";
    // Field 11 is always "1" and fields 14 and 15 are empty; the secrets sit in fields 2 and 10
    // although they were only in the environment.
    EXPECT_EQ(SplitFields(line), (std::vector<std::string>{"u1", "s3cr3t-Cred", "127.0.0.2", "4321", "杭州市西湖区",
                                                           "5", "proxy.test", "1080", "pu", "pr0xy-Pw", "1", title,
                                                           "my table", "", ""}));

    // Each byte is written as two hex digits, four to a line, lowest byte first: 22 is 0x16,
    // giving "16000000"; 1125 is 0x465, giving "65040000".
    EXPECT_EQ(ReadFile(FakeClientReceivedFile(d)), "16000000\n65040000\nffffffff\n");

    // The secrets are on the client's command line, yet neither the lobby's output lines nor its
    // error text may repeat them.
    for (const std::string secret : {"s3cr3t-Cred", "pr0xy-Pw"}) {
        for (const std::string& l : lobby.OutputLines()) EXPECT_EQ(l.find(secret), std::string::npos) << l;
        EXPECT_EQ(lobby.Errors().find(secret), std::string::npos) << lobby.Errors();
    }
}

TEST(HeadlessLobby, ReportsEveryBadCommandAndGoesOnUntilQuit) {
    HeadlessLobby lobby({"--headless", "--no-launch", "--client", FAKE_CLIENT_BINARY, "--title",
                         QString::fromStdString(UniqueTitle("bad commands"))},
                        LobbyEnvironment());
    // The first output line shows the lobby is up and reading commands before any command is
    // written.
    ASSERT_TRUE(WaitFor([&] { return !lobby.OutputLines().empty(); })) << lobby.Errors();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frobnicate", "zindle-lobby: unknown command \"frobnicate\""},
        {"send", "zindle-lobby: send takes one message number"},
        {"send abc", "zindle-lobby: \"abc\" is not a message number"},
        {"send -1", "zindle-lobby: \"-1\" is not a message number"},
        {"send 4294967296", "zindle-lobby: \"4294967296\" is not a message number"},
        {"launch now", "zindle-lobby: launch takes nothing after it"},
        {"watch bench 2", "zindle-lobby: \"bench\" is neither table nor player"},
        {"send 22", "zindle-lobby: no client is connected; 22 not sent"},
    };
    // One command per write, each waiting for its own error before the next, so every message is
    // matched to the command that caused it.
    for (const auto& [command, says] : cases) {
        lobby.Write(command + "\n");
        EXPECT_TRUE(lobby.WaitForError(says)) << command << "\n" << lobby.Errors();
    }
    // help prints one line and quit ends the lobby; the send after quit would add one more error
    // line if it ran.
    lobby.Write("help\nquit\nsend 22\n");
    ASSERT_TRUE(lobby.WaitExit()) << lobby.Errors();
    EXPECT_EQ(lobby.ExitCode(), 0);
    const std::vector<std::string> out = lobby.OutputLines();
    // Two lines: the "listening" line and the help text.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], "commands: launch, watch table N, watch player ID, send N (0..4294967295), quit, help");
    EXPECT_EQ(SplitLines(lobby.Errors()).size(), cases.size()) << "nothing after quit runs";
}

// A watcher is the same client with one more, unterminated field: what it watches.
TEST(HeadlessLobby, WatchLaunchesTheClientAsAWatcherOfATableOrAPlayer) {
    // number is the expected text after the last '$': a table N is written as -N, a player as its
    // id.
    struct Case {
        QStringList start;   // options that launch a watcher at start; empty: the command does
        std::string command;
        std::string launched;
        std::string number;
    };
    const std::vector<Case> cases = {
        {{"--no-launch"}, "watch table 3\n", "launched " FAKE_CLIENT_BINARY " watching table 3", "-3"},
        {{"--watch-player", "17"}, "", "launched " FAKE_CLIENT_BINARY " watching player 17", "17"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const std::string d = dir.path().toStdString();
        QProcessEnvironment env = LobbyEnvironment();
        env.insert("ZINDLE_LOBBY_CREDENTIAL", "w-Cred");
        // The send of 1024 further down gives the fake client the one message it waits for, after
        // which it exits and the lobby ends with it.
        AddFakeClientScript(env, d, {"771", 1, 0});
        const std::string title = UniqueTitle("watch");
        QStringList args = {"--headless", "--client", FAKE_CLIENT_BINARY, "--title", QString::fromStdString(title),
                            "--user", "watcher1"};
        args += c.start;
        HeadlessLobby lobby(args, env);
        // With --no-launch the command launches the watcher; with --watch-player the lobby has
        // launched it at start already.
        if (!c.command.empty()) lobby.Write(c.command);
        ASSERT_TRUE(lobby.WaitForOutputLine(c.launched)) << c.launched << "\n" << lobby.Errors();
        ASSERT_TRUE(lobby.WaitForOutputLine("received 771 logged in")) << lobby.Errors();
        lobby.Write("watch table 4\n");
        EXPECT_TRUE(lobby.WaitForError("zindle-lobby: the client is running already")) << "one client at a time";
        lobby.Write("send 1024\n");
        ASSERT_TRUE(lobby.WaitExit()) << lobby.Errors();

        const std::string argsSeen = ReadFile(FakeClientArgsFile(d));
        ASSERT_FALSE(argsSeen.empty());
        EXPECT_EQ(SplitFields(argsSeen.substr(0, argsSeen.size() - 1)),
                  (std::vector<std::string>{"watcher1", "w-Cred", "127.0.0.1", "4000", "杭州", "0", "", "0", "", "",
                                            "1", title, "zindle", "", "", "<unterminated>" + c.number}));
        for (const std::string& l : lobby.OutputLines()) EXPECT_EQ(l.find("w-Cred"), std::string::npos) << l;
    }
}

TEST(HeadlessLobby, QuitOrATerminationSignalEndsTheLobbyAndTheClientItLaunched) {
    struct Case {
        const char* how;
        int exitCode;
    };
    // A lobby ended by SIGTERM is expected to exit normally with 128 plus the signal number, not
    // to be reported as crashed.
    for (const Case& c : {Case{"quit", 0}, Case{"SIGTERM", 128 + SIGTERM}}) {
        QTemporaryDir dir;
        const std::string d = dir.path().toStdString();
        QProcessEnvironment env = LobbyEnvironment();
        AddFakeClientScript(env, d, {"771", 1000, 0});  // waits for far more than it gets
        // Launched at start: no --no-launch.
        HeadlessLobby lobby({"--headless", "--client", FAKE_CLIENT_BINARY, "--title",
                             QString::fromStdString(UniqueTitle("quit"))},
                            env);
        // By the time 771 is reported, the fake client has written its pid file, which it does
        // before connecting.
        ASSERT_TRUE(lobby.WaitForOutputLine("received 771 logged in")) << c.how << lobby.Errors();
        // The refused launch shows the lobby is reading commands while its client runs.
        lobby.Write("launch\n");
        EXPECT_TRUE(lobby.WaitForError("zindle-lobby: the client is running already")) << c.how;
        const qint64 client = std::stoll(ReadFile(FakeClientPidFile(d)));
        ASSERT_TRUE(ProcessAlive(client));

        if (std::string(c.how) == "quit") {
            lobby.Write("quit\n");
        } else {
            ::kill(static_cast<pid_t>(lobby.Pid()), SIGTERM);
        }
        ASSERT_TRUE(lobby.WaitExit()) << c.how;
        EXPECT_FALSE(lobby.Crashed()) << c.how;
        EXPECT_EQ(lobby.ExitCode(), c.exitCode) << c.how;
        // The fake client could wait up to 20 s for messages it never gets, so its death within
        // this wait shows the lobby ended it; ProcessAlive counts an unreaped zombie as gone.
        EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(client); }, 5000)) << c.how << ": the client outlived its lobby";
    }
}

// The client gets its credential on its command line and nowhere else: what it starts (a
// browser for the rules page) inherits its environment.
TEST(HeadlessLobby, TheClientsEnvironmentHoldsNoSecretOfTheLobby) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    QProcessEnvironment env = LobbyEnvironment();
    env.insert("ZINDLE_LOBBY_CREDENTIAL", "s3cr3t-Cred");
    env.insert("ZINDLE_LOBBY_PROXY_PASSWORD", "pr0xy-Pw");
    // This variable sits in the lobby's own environment, so finding it in the client's dump shows
    // the environment is passed on with only the secrets dropped.
    env.insert("FAKE_CLIENT_ENV_FILE", QString::fromStdString(d + "/env"));
    AddFakeClientScript(env, d, {"771", 0, 0});
    HeadlessLobby lobby({"--headless", "--client", FAKE_CLIENT_BINARY, "--title",
                         QString::fromStdString(UniqueTitle("env"))},
                        env);
    // The client waits for no message and exits at once, which ends the lobby without a command.
    ASSERT_TRUE(lobby.WaitExit()) << lobby.Errors();
    const std::string seen = ReadFile(d + "/env");
    ASSERT_NE(seen.find("FAKE_CLIENT_ENV_FILE="), std::string::npos) << "the rest of the environment is passed on";
    // Both names and values are searched, so a secret passed under another variable name would
    // still be caught.
    for (const char* secret : {"ZINDLE_LOBBY_CREDENTIAL", "ZINDLE_LOBBY_PROXY_PASSWORD", "s3cr3t-Cred", "pr0xy-Pw"}) {
        EXPECT_EQ(seen.find(secret), std::string::npos) << secret;
    }
    EXPECT_NE(ReadFile(FakeClientArgsFile(d)).find("s3cr3t-Cred"), std::string::npos) << "the line still carries it";
}

// A lobby killed outright has no chance to end its client: the kernel does it for it.
TEST(HeadlessLobby, AKilledLobbyTakesItsClientAlong) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    QProcessEnvironment env = LobbyEnvironment();
    env.insert("FAKE_CLIENT_LINGER", "30");  // it would outlive the channel by far
    AddFakeClientScript(env, d, {"771", 0, 0});
    HeadlessLobby lobby({"--headless", "--client", FAKE_CLIENT_BINARY, "--title",
                         QString::fromStdString(UniqueTitle("killed"))},
                        env);
    // Waiting for 771 means the client is connected and its pid file is written.
    ASSERT_TRUE(lobby.WaitForOutputLine("received 771 logged in")) << lobby.Errors();
    const qint64 client = std::stoll(ReadFile(FakeClientPidFile(d)));
    ASSERT_TRUE(ProcessAlive(client));
    ::kill(static_cast<pid_t>(lobby.Pid()), SIGKILL);
    ASSERT_TRUE(lobby.WaitExit());
    // The wait is far shorter than the 30 s linger, so the client can only have ended by being
    // killed.
    EXPECT_TRUE(WaitFor([&] { return !ProcessAlive(client); }, 3000)) << "the client outlived its killed lobby";
    // Kills a client that survived, so a failing run does not leave it lingering.
    if (ProcessAlive(client)) ::kill(static_cast<pid_t>(client), SIGKILL);
}

TEST(HeadlessLobby, RefusesToStartWithAMistakeAndNeverEchoesTheSecret) {
    QTemporaryDir dir;
    struct Case {
        QStringList args;
        int exitCode;
        std::string says;
    };
    // Bad arguments exit with 2 and a client that cannot be started with 1; the "hunter2" check
    // runs on every case, but only the first passes that value.
    const std::vector<Case> cases = {
        {{"--headless", "--credential", "hunter2"}, 2, "--credential is not taken as an argument"},
        {{"--headless", "--port", "40000"}, 2, "server port \"40000\" is not 1..32767"},
        {{"--headless", "--bogus"}, 2, "unknown argument \"--bogus\""},
        {{"--headless", "--client", dir.filePath("no-such-client")}, 1,
         "cannot start " + dir.filePath("no-such-client").toStdString()},
    };
    for (const Case& c : cases) {
        HeadlessLobby lobby(c.args, LobbyEnvironment());
        ASSERT_TRUE(lobby.WaitExit()) << c.says;
        EXPECT_EQ(lobby.ExitCode(), c.exitCode) << c.says;
        EXPECT_NE(lobby.Errors().find(c.says), std::string::npos) << lobby.Errors();
        EXPECT_EQ(lobby.Errors().find("hunter2"), std::string::npos) << lobby.Errors();
    }
}

}  // namespace
}  // namespace zindle::lobby::test
