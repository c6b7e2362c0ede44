/*
 * Builds the manual page of the zindle client as a ManPage value. It covers the description, the
 * single $-separated command line with each of its fifteen fields, the files the client reads and
 * writes, its environment variables and see-also. The lobby title, window caption, installed
 * marker and quick-phrase file name are taken from the client's own constants rather than written
 * out, so the page follows them when they change. The manpages tool renders this page to zindle.6.
 */
#include "client_manual.h"

#include <string>

#include "chat/phrase_file.h"
#include "net/launch_params.h"
#include "platform/qt/qt_program.h"

namespace zindle::manpages {

tools::ManPage ClientManual() {
    using std::string;
    tools::ManPage page;
    page.name = "zindle";
    page.section = 6;
    page.summary = "desktop client of the zindle tile-prediction game";
    // The line is one single-quoted shell argument, so the shell does not expand the $ signs.
    // After CAPTION$, the final $$ close the two ignored fields 14 and 15.
    page.synopsis = {"zindle 'USER$CREDENTIAL$HOST$PORT$LOCATION$PROXY-TYPE$PROXY-HOST$PROXY-PORT$PROXY-USER$"
                     "PROXY-PASSWORD$STYLE$TITLE$CAPTION$$$'"};

    tools::ManSection description{"Description", {}, {}, {}};
    description.paragraphs = {
        "zindle is the client of a three-player online game played with the 27 suited mahjong tiles. The game "
        "server keeps a hidden hand of thirteen tiles; on each turn a player calls one tile kind the hand holds, "
        "calls the kinds the hand waits on to win, or passes. The client shows the table, lets the player make "
        "the calls with the mouse, carries chat, plays sounds and animations and keeps a results history.",
        "The client is started by a game lobby, never directly: started any other way it says so and ends. "
        "zindle-lobby(6) is a lobby stand-in, and the installed game's menu entry starts it.",
    };
    page.sections.push_back(description);

    tools::ManSection line{"Command line", {}, {}, {}};
    line.paragraphs = {
        "One argument (several are joined with single spaces) of fifteen fields, each ended by $. Numbers are "
        "16-bit signed integers; a line with fewer fields or a bad number ends the client at once. A spectator's "
        "line carries the watched player's id as a number after the fifteenth $.",
    };
    // Each item is a (term, text) pair, and the term gives the field's position in the line.
    line.items = {
        {"1 USER", "The player's name, single-byte characters only."},
        {"2 CREDENTIAL", "The player's credential, single-byte characters only; kept only inside the login."},
        {"3 HOST, 4 PORT", "The game server."},
        {"5 LOCATION", "The location shown on the table."},
        {"6 PROXY-TYPE", "0 connects directly, 5 through a SOCKS5 proxy; any other value makes no connection."},
        {"7-10 PROXY-HOST, PROXY-PORT, PROXY-USER, PROXY-PASSWORD", "The SOCKS5 proxy and its user and password."},
        {"11 STYLE", "1 makes fields 12 and 13 count."},
        {"12 TITLE", string("The lobby's title, by which the client finds its lobby (default ") +
                         net::kDefaultLobbyTitle + ")."},
        {"13 CAPTION", string("The table window's caption (default ") + net::kDefaultWindowCaption + ")."},
        {"14, 15", "Ignored."},
    };
    // The fields are user, credential, host, port 4000, location, proxy type 0 (direct) with an
    // empty proxy host, user and password and proxy port 0, then style 1 so title and caption
    // count, and finally the two empty ignored fields.
    line.examples = {"zindle 'player1$secret$127.0.0.1$4000$杭州$0$$0$$$1$zindle lobby$zindle$$$'"};
    page.sections.push_back(line);

    tools::ManSection files{"Files", {}, {}, {}};
    // kInstalledMarker is spliced in from the platform code, so the page names the same marker
    // file that code defines.
    files.paragraphs = {
        "The client reads its files from its own folder, /usr/lib/games/zindle/zindle when installed, and its "
        "sounds from the folder the lobby's games share beside it. It writes nothing there when installed: the "
        "file " + string(platform::qt::kInstalledMarker) +
            " in its folder marks an installed client, which keeps what it writes in the user's data folder. A "
            "client that is not installed writes beside itself when it can, else in the user's data folder too.",
    };
    // The phrase file's name is taken from the chat code's constant rather than written here.
    files.items = {
        {string(chat::kPhraseFileName), "The two lists of quick phrases, in code page 936; only read."},
        {"zindle.ini", "[web] site= names the operator's web site of the rules page and the web panels (http or "
                       "https only); only read."},
        {"../common/music/majiang.wav, ../common/music/tishi.wav", "The music loop and the countdown's tick."},
        {"../common/zindle/*.wav", "The other sound effects."},
        {"$XDG_DATA_HOME/zindle/info.vq", "The results history, one INI section per settled hand "
                                          "(~/.local/share/zindle/info.vq by default)."},
    };
    page.sections.push_back(files);

    tools::ManSection environment{"Environment", {}, {}, {}};
    // Unlike the lobby page, these variable names are written out literally, not taken from
    // constants.
    environment.items = {
        {"XDG_RUNTIME_DIR", "Where the lobby channel and the lock that keeps one client a user live (its zindle "
                            "folder), else /tmp/zindle-UID."},
        {"XDG_DATA_HOME", "The user's data folder, ~/.local/share when not set."},
        {"ZINDLE_STATE_DUMP", "A file the client rewrites with a JSON snapshot of the table and its windows after "
                              "every change; for tests and scripts."},
        {"ZINDLE_DIALOG_TIMEOUT_MS", "Message boxes close themselves after that many milliseconds; every box is "
                                     "also written to standard error."},
    };
    page.sections.push_back(environment);

    page.sections.push_back({"See also", {"zindle-lobby(6), zindle-server(6)"}, {}, {}});
    return page;
}

}  // namespace zindle::manpages
