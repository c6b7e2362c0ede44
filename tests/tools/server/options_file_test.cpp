// The server's options file and the service's credential: settings a service keeps under
// /etc instead of on a command line every user can read.

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "server/credentials.h"
#include "server/options.h"
#include "server/options_file.h"

namespace zindle::server {
namespace {

// Writes the text in binary mode, so "\r\n" stays as written, and returns the file's path inside
// the temporary directory. The temporary ofstream is flushed and closed at the end of the
// statement, so the file is complete before anyone reads it. Writing the same name again replaces
// the file.
std::string WriteFile(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(OptionsFile, ReadsNamesAndValuesLineByLine) {
    // Mixes CRLF and LF line ends, blank and comment lines, spaces around names and values, a bare
    // switch, an empty value and a last line with no line end. Each setting comes back with "--"
    // before its name.
    const std::string text =
        "# the service's settings\r\n"
        "\n"
        "  port = 4100  \r\n"
        "open\n"
        "db = postgresql://zindle@db.example:5432/zindle\n"
        "\t# an indented comment\n"
        "host =\n"
        "instance = room=one two";  // no line end at the end of the file
    std::string error;
    // error is read only when parsing fails; the second argument only labels locations, so "port"
    // on the third line becomes "server.conf:3".
    const auto settings = ParseOptionsText(text, "server.conf", &error);
    ASSERT_TRUE(settings) << error;
    struct Expected {
        const char* name;
        const char* value;
        const char* where;
    };
    // Only the first "=" splits a line, so the last value keeps its own "=" and its inner blank,
    // while the spaces around "4100" are trimmed.
    const std::vector<Expected> expected = {
        {"--port", "4100", "server.conf:3"},
        {"--open", "", "server.conf:4"},
        {"--db", "postgresql://zindle@db.example:5432/zindle", "server.conf:5"},
        {"--host", "", "server.conf:7"},
        {"--instance", "room=one two", "server.conf:8"},
    };
    // The size is checked first so that the index loop cannot read past the settings; the three
    // comment and blank lines give no entries, so five remain from eight lines.
    ASSERT_EQ(settings->size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*settings)[i].name, expected[i].name);
        EXPECT_EQ((*settings)[i].value, expected[i].value) << expected[i].name;
        EXPECT_EQ((*settings)[i].where, expected[i].where) << expected[i].name;
    }
}

TEST(OptionsFile, RefusesALineOfAnotherFormWithItsNumber) {
    // Each text must fail, and the error must begin with the location of the bad line. The second
    // case shows that a comment line still counts toward the line number, "Port" shows that names
    // are case-sensitive, and the last case builds its string with an explicit length of 12 so
    // that an embedded NUL byte is kept in it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"port 4000\n", "server.conf:1"},          // a command line's habit, without "="
        {"# ok\n--port = 4000\n", "server.conf:2"},  // the dashes belong to the command line
        {"= 4000\n", "server.conf:1"},
        {"\nPort = 4000\n", "server.conf:2"},
        {std::string("port = 4\0" "000\n", 12), "server.conf:1"},
    };
    for (const auto& [text, where] : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptionsText(text, "server.conf", &error)) << text;
        // rfind(prefix, 0) returns 0 only when error begins with prefix, so this is a starts-with
        // check.
        EXPECT_EQ(error.rfind(where + ": ", 0), 0u) << error;
    }
}

// Port and bots come from the arguments even though --config is given between them; the other four
// settings come from the file. File names map to fields spelled differently, such as open to
// core.openRegistration and anti-cheat to core.antiCheatRoom.
TEST(OptionsFile, TheCommandLineOverridesTheFile) {
    QTemporaryDir dir;
    const std::string conf = WriteFile(dir, "server.conf",
                                       "port = 5000\nopen\nanti-cheat = false\ndb = accounts.db\nbots = 1\n"
                                       "log-level = debug\n");
    const ParsedOptions p = ParseOptions({"--port", "6000", "--config", conf, "--bots", "0"});
    ASSERT_TRUE(p.options) << p.message;
    EXPECT_EQ(p.options->port, 6000);
    EXPECT_TRUE(p.options->core.openRegistration);
    EXPECT_FALSE(p.options->core.antiCheatRoom);
    EXPECT_EQ(p.options->db, "accounts.db");
    EXPECT_EQ(p.options->core.maxBotsPerTable, 0);
    EXPECT_EQ(p.options->logLevel, LogLevel::Debug);
}

TEST(OptionsFile, AMistakeStopsTheServerNamingTheFileAndLine) {
    QTemporaryDir dir;
    struct Case {
        std::string text;
        std::string message;  // the start of the first line of the message, after the file's name
    };
    // Each message must begin with the config path, then ":line: " and the problem. Only the start
    // of the --db message is fixed.
    const std::vector<Case> cases = {
        {"port = 4000\nfrobnicate = 1\n", ":2: unknown option frobnicate"},
        {"bots = 3\n", ":1: --bots needs 0..2"},
        {"port\n", ":1: --port needs 1..65535"},
        {"open = maybe\n", ":1: open is a switch: true or false"},
        {"config = /etc/other.conf\n", ":1: config cannot be set in an options file"},
        {"help\n", ":1: help cannot be set in an options file"},
        {"db = postgresql://zindle:secret@db/zindle\n", ":1: --db: "},
    };
    for (const Case& c : cases) {
        // The same file name is rewritten for every case, so each run sees only its own text.
        const std::string conf = WriteFile(dir, "server.conf", c.text);
        const ParsedOptions p = ParseOptions({"--config", conf});
        EXPECT_FALSE(p.options) << c.text;
        EXPECT_TRUE(p.failed) << c.text;
        EXPECT_EQ(p.message.rfind(conf + c.message, 0), 0u) << p.message;
    }
}

TEST(OptionsFile, AFileThatCannotBeReadStopsTheServer) {
    QTemporaryDir dir;
    const std::string conf = WriteFile(dir, "server.conf", "port = 4000\n");
    // The big file is all '#', so as text it would be nothing but comments; only its 70 KiB size
    // can make it fail.
    const std::string big = WriteFile(dir, "big.conf", std::string(70 * 1024, '#'));
    const std::vector<std::vector<std::string>> cases = {
        {"--config", dir.filePath("missing.conf").toStdString()},
        {"--config", dir.path().toStdString()},
        {"--config", big},
        {"--config"},
        {"--config", conf, "--config", conf},
    };
    for (const auto& args : cases) {
        const ParsedOptions p = ParseOptions(args);
        // args.back() labels the case; for the bare "--config" case that is the flag itself.
        EXPECT_FALSE(p.options) << args.back();
        EXPECT_TRUE(p.failed) << args.back();
    }
}

// DbPasswordFile returns a named path as given, even one that does not exist here. Otherwise it
// returns the db-password file in the given directory when one is there. A directory without that
// file, an empty directory string and a null pointer all give "".
TEST(Credentials, TheDatabasePasswordFileIsTheOperatorsElseTheServicesCredential) {
    QTemporaryDir withCredential;
    WriteFile(withCredential, "db-password", "s3cret\n");
    QTemporaryDir withoutCredential;
    WriteFile(withoutCredential, "other", "x\n");
    const std::string credentialPath = withCredential.filePath("db-password").toStdString();
    // The c_str pointers in the cases point into these strings, which outlive the cases vector.
    const std::string withDir = withCredential.path().toStdString();
    const std::string withoutDir = withoutCredential.path().toStdString();
    struct Case {
        std::string named;
        const char* directory;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/etc/zindle/db-password", withDir.c_str(), "/etc/zindle/db-password"},
        {"", withDir.c_str(), credentialPath},
        {"", withoutDir.c_str(), ""},
        {"", "", ""},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbPasswordFile(c.named, c.directory), c.expected) << (c.directory ? c.directory : "(unset)");
    }
    // A folder of that name is no credential.
    QTemporaryDir folderCredential;
    // A directory bearing the credential's name gives "", just as a missing file does.
    ASSERT_TRUE(QDir(folderCredential.path()).mkdir("db-password"));
    EXPECT_EQ(CredentialFile(folderCredential.path().toStdString().c_str(), kDbPasswordCredential), "");
}

}  // namespace
}  // namespace zindle::server
