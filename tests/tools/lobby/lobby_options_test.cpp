// The lobby's options, the client line they make, and the headless console's commands.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lobby/client_line.h"
#include "lobby/console_commands.h"
#include "lobby/lobby_options.h"
#include "net/launch_params.h"

namespace zindle::lobby {
namespace {

// Like SplitFields in the headless test, but a line must end with '$': text after the last '$' is
// dropped and records a test failure.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = line.find('$', start)) != std::string::npos; start = end + 1)
        fields.push_back(line.substr(start, end - start));
    EXPECT_EQ(start, line.size()) << "the line must end with '$'";
    return fields;
}

// Gives the parser the fixed program directory "/opt/game/bin" and an environment lookup backed by
// a map that the lambda owns by copy, so the returned c_str pointers stay valid while the lambda
// lives; a name not in the map gives nullptr.
ParsedLobbyOptions Parse(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    return ParseLobbyOptions(args, "/opt/game/bin", [env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// With no arguments the client program is found in the "zindle" folder beside "bin", and the line
// holds fifteen '$'-ended fields with the default credential "secret".
TEST(LobbyOptions, DefaultsMakeTheDemoLineAndFindTheStagedClient) {
    const auto p = Parse({});
    ASSERT_TRUE(p.options) << p.message;
    EXPECT_FALSE(p.options->headless);
    EXPECT_TRUE(p.options->launchAtStart);
    EXPECT_EQ(p.options->clientProgram, "/opt/game/zindle/zindle");
    EXPECT_EQ(BuildClientLine(p.options->line),
              "player1$secret$127.0.0.1$4000$杭州$0$$0$$$1$Quillon山庄$zindle$$$");
}

TEST(LobbyOptions, EveryFieldHasItsOptionAndSecretsComeFromTheEnvironment) {
    const auto p = Parse({"--user", "u1", "--host=10.0.0.2", "--port", "4321", "--location", "西湖 区", "--proxy-type",
                          "5", "--proxy-host", "proxy.test", "--proxy-port", "1080", "--proxy-user", "pu", "--title",
                          "zindle lobby", "--caption", "my table", "--client", "/x/client", "--headless", "--no-launch"},
                         {{"ZINDLE_LOBBY_CREDENTIAL", "s3cr3t"}, {"ZINDLE_LOBBY_PROXY_PASSWORD", "pp w"}});
    ASSERT_TRUE(p.options) << p.message;
    EXPECT_TRUE(p.options->headless);
    EXPECT_FALSE(p.options->launchAtStart);
    EXPECT_EQ(p.options->clientProgram, "/x/client");
    EXPECT_EQ(Fields(BuildClientLine(p.options->line)),
              (std::vector<std::string>{"u1", "s3cr3t", "10.0.0.2", "4321", "西湖 区", "5", "proxy.test", "1080", "pu",
                                        "pp w", "1", "zindle lobby", "my table", "", ""}));
}

// Only the first line of the file is taken, without its "\r\n"; an empty file gives an empty
// password even though the environment holds one, since a given file wins.
TEST(LobbyOptions, SecretFilesGiveTheirFirstLineAndWinOverTheEnvironment) {
    QTemporaryDir dir;
    const std::string cred = dir.filePath("cred").toStdString();
    const std::string proxy = dir.filePath("proxy").toStdString();
    std::ofstream(cred) << "from-file\r\nsecond line\n";
    std::ofstream(proxy) << "";
    const auto p = Parse({"--credential-file", cred, "--proxy-password-file", proxy},
                         {{"ZINDLE_LOBBY_CREDENTIAL", "from-env"}, {"ZINDLE_LOBBY_PROXY_PASSWORD", "env-pw"}});
    ASSERT_TRUE(p.options) << p.message;
    EXPECT_EQ(p.options->line.credential, "from-file");
    EXPECT_EQ(p.options->line.proxyPassword, "");
}

// Every refusal must name its fault and never quote a secret: no message may hold "hunter" or
// "密码", even where the bad value came from the credential itself.
TEST(LobbyOptions, RefusesWhatWouldBreakTheLineOrExposeASecret) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--credential", "hunter2"}, {}, "--credential is not taken as an argument"},
        {{"--proxy-password=hunter2"}, {}, "--proxy-password is not taken as an argument"},
        {{"--frobnicate"}, {}, "unknown argument \"--frobnicate\""},
        {{"--title"}, {}, "--title needs a value"},
        {{"--headless=yes"}, {}, "--headless takes no value"},
        {{"--user", "a$b"}, {}, "user name \"a$b\" holds a '$'"},
        {{"--location", "two\nlines"}, {}, "location"},
        {{}, {{"ZINDLE_LOBBY_CREDENTIAL", "hunter$2"}}, "the credential holds a '$'"},
        {{}, {{"ZINDLE_LOBBY_CREDENTIAL", "密码"}}, "the credential has characters beyond ASCII"},
        {{"--user", "玩家"}, {}, "beyond ASCII"},
        {{"--user", ""}, {}, "user name is empty"},
        {{"--user", " lead"}, {}, "begins with a blank"},
        {{"--title", ""}, {}, "lobby title is empty"},
        {{"--port", "40000"}, {}, "server port \"40000\" is not 1..32767"},
        {{"--port", "0"}, {}, "server port"},
        {{"--port", "12ab"}, {}, "server port"},
        {{"--proxy-type", "x"}, {}, "proxy type"},
        {{"--proxy-port", "-1"}, {}, "proxy port"},
        {{"--credential-file", folder + "/missing"}, {}, "cannot read the credential file"},
        {{"--credential-file", folder}, {}, "cannot read the credential file"},
        {{"--credential-file="}, {}, "cannot read the credential file"},
        {{"--client", ""}, {}, "--client needs a program"},
        {{"--watch-table", "1", "--watch-player", "2"}, {}, "--watch-table and --watch-player exclude each other"},
        {{"--watch-table", "0"}, {}, "--watch-table: \"0\" is not a table number (1..2147483647)"},
        {{"--watch-table", "-3"}, {}, "--watch-table: \"-3\" is not a table number"},
        {{"--watch-player", "2147483648"}, {}, "--watch-player: \"2147483648\" is not a player id"},
        {{"--watch-player", "bob"}, {}, "--watch-player: \"bob\" is not a player id"},
        {{"--watch-table"}, {}, "--watch-table needs a value"},
    };
    // A refusal means no options and failed set, which tells it apart from --help.
    for (const Case& c : cases) {
        const auto p = Parse(c.args, c.env);
        EXPECT_FALSE(p.options) << c.says;
        EXPECT_TRUE(p.failed) << c.says;
        EXPECT_NE(p.message.find(c.says), std::string::npos) << p.message;
        EXPECT_EQ(p.message.find("hunter"), std::string::npos) << p.message;
        EXPECT_EQ(p.message.find("密码"), std::string::npos) << p.message;
    }
}

// The line a watcher is launched with must read back, in the client, as a spectator's line
// carrying the number the server is to find the table by.
TEST(LobbyOptions, AWatchOptionMakesTheLineTheClientReadsAsAWatcherOfThatNumber) {
    struct Case {
        std::vector<std::string> args;
        WatchTarget target;
        std::string number;
    };
    // A table number is written negated, so 3 gives "-3" and 2147483647 gives "-2147483647"; a
    // player id is written as is.
    const std::vector<Case> cases = {
        {{"--watch-table", "3"}, {WatchTarget::Kind::Table, 3}, "-3"},
        {{"--watch-player=17"}, {WatchTarget::Kind::Player, 17}, "17"},
        {{"--watch-table", "2147483647"}, {WatchTarget::Kind::Table, 2147483647}, "-2147483647"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--user", "watcher1", "--title", "zindle lobby"});
        const auto p = Parse(args);
        ASSERT_TRUE(p.options) << p.message;
        ASSERT_TRUE(p.options->watch);
        EXPECT_EQ(*p.options->watch, c.target);
        const std::string line = BuildWatchLine(p.options->line, *p.options->watch);
        // The watch line is the player's line with the number appended after its last '$',
        // unterminated.
        EXPECT_EQ(line, BuildClientLine(p.options->line) + c.number);

        const net::LaunchResult read = net::ParseLaunchLine(line);
        EXPECT_EQ(read.error, net::LaunchError::None) << line;
        EXPECT_TRUE(read.params.spectatorMode) << line;
        // watchedId is compared with the expected text read as a double, so "-3" must come back as
        // -3.
        EXPECT_EQ(read.params.watchedId, std::stod(c.number)) << line;
        EXPECT_EQ(read.params.userName, "watcher1");
        EXPECT_EQ(read.params.lobbyTitle, "zindle lobby");
    }
    // Without one the lobby launches a player, whose line the client reads as one.
    const auto player = Parse({});
    ASSERT_TRUE(player.options);
    EXPECT_FALSE(player.options->watch);
    // Without a watch option, the same parser reads the plain line as a player's, not a
    // spectator's.
    EXPECT_FALSE(net::ParseLaunchLine(BuildClientLine(player.options->line)).params.spectatorMode);
}

TEST(LobbyOptions, HelpIsNotAFailure) {
    // --port 1 is valid, so --help alone decides the outcome: no options, no failure, and the
    // usage text in message.
    const auto p = Parse({"--port", "1", "--help"});
    EXPECT_FALSE(p.options);
    EXPECT_FALSE(p.failed);
    EXPECT_NE(p.message.find("--headless"), std::string::npos);
}

TEST(ConsoleCommands, ReadsEveryCommandAndExplainsEveryMistake) {
    using V = ConsoleCommand::Verb;
    struct Case {
        std::string line;
        V verb;
        std::uint32_t message;
        std::string says;
        // Defaults to an empty target, compared only for Watch cases.
        WatchTarget watch = {};
    };
    // Empty or blank lines are Nothing; tabs and runs of blanks separate words; verbs are
    // case-sensitive; numbers must fit 0..4294967295 with no trailing characters.
    const std::vector<Case> cases = {
        {"", V::Nothing, 0, ""},
        {"watch table 3", V::Watch, 0, "", {WatchTarget::Kind::Table, 3}},
        {" watch  player\t17 ", V::Watch, 0, "", {WatchTarget::Kind::Player, 17}},
        {"watch", V::Bad, 0, "watch takes table N or player ID"},
        {"watch table", V::Bad, 0, "watch takes table N or player ID"},
        {"watch table 3 4", V::Bad, 0, "watch takes table N or player ID"},
        {"watch seat 3", V::Bad, 0, "\"seat\" is neither table nor player"},
        {"watch table 0", V::Bad, 0, "\"0\" is not a table number (1..2147483647)"},
        {"watch player -5", V::Bad, 0, "\"-5\" is not a player id"},
        {"   ", V::Nothing, 0, ""},
        {"launch", V::Launch, 0, ""},
        {"  quit ", V::Quit, 0, ""},
        {"send 22", V::Send, 22, ""},
        {"send\t4294967295", V::Send, 4294967295u, ""},
        {"send 0", V::Send, 0, ""},
        {"frobnicate", V::Bad, 0, "unknown command \"frobnicate\""},
        {"Send 22", V::Bad, 0, "unknown command \"Send\""},
        {"send", V::Bad, 0, "send takes one message number"},
        {"send 1 2", V::Bad, 0, "send takes one message number"},
        {"send abc", V::Bad, 0, "\"abc\" is not a message number"},
        {"send -1", V::Bad, 0, "\"-1\" is not a message number"},
        {"send 4294967296", V::Bad, 0, "\"4294967296\" is not a message number"},
        {"send 22x", V::Bad, 0, "\"22x\" is not a message number"},
        {"quit now", V::Bad, 0, "quit takes nothing after it"},
    };
    for (const Case& c : cases) {
        const ConsoleCommand got = ParseConsoleCommand(c.line);
        EXPECT_EQ(got.verb, c.verb) << c.line;
        // message stays 0 for every verb but Send, including Bad.
        EXPECT_EQ(got.message, c.message) << c.line;
        if (c.verb == V::Watch) {
            EXPECT_EQ(got.watch, c.watch) << c.line;
        }
        if (c.verb == V::Bad) {
            EXPECT_NE(got.error.find(c.says), std::string::npos) << got.error;
            // Every Bad error also carries the command list, so the user sees what is accepted.
            EXPECT_NE(got.error.find("launch, watch table N, watch player ID, send N"), std::string::npos) << got.error;
        }
    }
}

}  // namespace
}  // namespace zindle::lobby
