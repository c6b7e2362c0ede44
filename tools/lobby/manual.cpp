/*
 * Builds the zindle-lobby manual page as data: a ManPage with name, section and synopsis, then
 * sections for description, options, headless use, exit status, environment, files, examples and
 * see-also. The options come from LobbyOptionDocs, the console commands from ConsoleHelp and the
 * secret variables' names from their constants, so the page changes when those definitions change.
 * Nothing is rendered here; the manpages tool passes the page to RenderManPage and writes
 * zindle-lobby.6.
 */
#include "lobby/manual.h"

#include "lobby/console_commands.h"
#include "lobby/lobby_options.h"

namespace zindle::lobby {

tools::ManPage LobbyManual() {
    tools::ManPage page;
    page.name = "zindle-lobby";
    // Section 6 is the manual's games section. The manpages tool also joins it to the name to make
    // the output file's name, name.section.
    page.section = 6;
    page.summary = "lobby stand-in that launches the zindle client";
    page.synopsis = {"zindle-lobby [option...]"};

    // A ManSection takes a title, then three lists; all three start empty here and are filled by
    // field name below.
    tools::ManSection description{"Description", {}, {}, {}};
    description.paragraphs = {
        "The zindle client is started by a game lobby, never directly. zindle-lobby stands in for that lobby: "
        "a small window titled with the lobby title that opens the lobby channel under that title, launches the "
        "client with the command line built from its options (at start, and again with its launch button), lists "
        "every message the client posts with its meaning, and has a button for each order a lobby sends: sit at "
        "the table again, state, leave.",
        "Closing or killing the lobby ends the client too: the client tells the server it leaves the table. "
        "The menu entry of the installed game starts zindle-lobby with its defaults, which play on a server on "
        "this machine (see zindle-server(6)).",
    };
    page.sections.push_back(description);

    // The items are made from LobbyOptionDocs, the same option table the lobby's --help uses, so
    // both list the same options.
    page.sections.push_back({"Options", {"Every option also takes its value as --name=value."},
                             tools::OptionItems(LobbyOptionDocs()), {}});

    tools::ManSection headless{"Headless use", {}, {}, {}};
    headless.paragraphs = {
        "With --headless the lobby reads commands on standard input (" + ConsoleHelp() +
            ") and writes one line per event on standard output: listening PATH, launched PROGRAM, connected, "
            "received N MEANING, sent N MEANING, disconnected, client exited N. Mistakes go to standard error.",
    };
    page.sections.push_back(headless);

    page.sections.push_back(
        {"Exit status",
         {"0 after quit; 1 when the client cannot be started at start; 2 for a mistake in the options; 128 plus "
          "the signal's number when ended by SIGTERM, SIGINT or SIGHUP. Headless, the lobby ends with its "
          "client and passes on the client's exit status."},
         {},
         {}});

    tools::ManSection environment{"Environment", {}, {}, {}};
    environment.items = {
        {kCredentialVariable, "The player's credential, when --credential-file names no file."},
        {kProxyPasswordVariable, "The SOCKS5 proxy's password, when --proxy-password-file names no file."},
        {"XDG_RUNTIME_DIR", "Where the lobby channel is opened (in its zindle folder), else /tmp/zindle-UID."},
    };
    environment.paragraphs = {"Neither secret is passed on to the client's environment."};
    page.sections.push_back(environment);

    tools::ManSection files{"Files", {}, {}, {}};
    files.items = {
        {"/usr/games/zindle-lobby", "The installed lobby, a link to /usr/lib/games/zindle/bin/zindle-lobby."},
        {"/usr/lib/games/zindle/zindle/zindle", "The installed client, found as ../zindle/zindle beside the lobby."},
    };
    page.sections.push_back(files);

    tools::ManSection examples{"Examples", {}, {}, {}};
    examples.examples = {"zindle-lobby --user alice --host 127.0.0.1 --port 4000",
                         "zindle-lobby --credential-file ~/.config/zindle/credential --host game.example.org"};
    page.sections.push_back(examples);

    page.sections.push_back({"See also", {"zindle(6), zindle-server(6)"}, {}, {}});
    return page;
}

}  // namespace zindle::lobby
