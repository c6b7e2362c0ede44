/*
 * Builds the manual page of zindle-server as data: name, section 6, summary and synopsis, then
 * sections in a fixed order from description to see also. The option list comes from
 * ServerOptionDocs and the operator commands from OperatorCommandDocs, so those parts follow the
 * same tables the program uses. Everything else is fixed text written here. Section braces give
 * title, paragraphs and items, in that order.
 */
#include "server/manual.h"

#include "server/credentials.h"
#include "server/options.h"

namespace zindle::server {

tools::ManPage ServerManual() {
    tools::ManPage page;
    page.name = "zindle-server";
    page.section = 6;
    page.summary = "reference game server of zindle, with bots";
    page.synopsis = {"zindle-server [--config FILE] [option...]"};

    // Sections appear on the page in the order they are pushed.
    tools::ManSection description{"Description", {}, {}, {}};
    description.paragraphs = {
        "zindle-server runs tables of three for the zindle client: it deals, judges every call, settles each "
        "hand and relays the table's chat. A bot takes a seat that stays empty for a while. Accounts, the "
        "results of the hands and the live tables are kept in an SQLite file or a PostgreSQL database; the "
        "tables a server leaves when it stops are taken up again when it starts.",
        "Logins are checked on worker threads, so a burst of logins never stalls a table. With --http-port the "
        "server also serves the operator's pages on the loopback address: the rules page and the pages of the "
        "client's web panels.",
    };
    page.sections.push_back(description);

    // Each option item is generated from ServerOptionDocs rather than written here.
    page.sections.push_back({"Options", {}, tools::OptionItems(ServerOptionDocs()), {}});

    tools::ManSection file{"Options file", {}, {}, {}};
    file.paragraphs = {
        "--config FILE reads settings before the command line: one option a line, written as its name without "
        "the dashes, an equals sign and the value. A switch stands alone or is written \"name = true\". Blank "
        "lines and lines starting with # are ignored; an unknown name or a line of another form stops the server "
        "with the file's name and the line's number. The installed service reads /etc/zindle/server.conf, so "
        "that its settings never show in the process list.",
    };
    // One example line per string; the first is a comment naming the file, and "open" shows a
    // switch standing alone.
    file.examples = {"# /etc/zindle/server.conf", "port = 4000", "db = /var/lib/zindle-server/zindle-server.db",
                     "open", "bots = 2", "http-port = 8088"};
    page.sections.push_back(file);

    // The introductory line is the section's paragraph; the commands themselves are the items
    // taken from OperatorCommandDocs.
    tools::ManSection commands{"Operator commands", {"Lines on standard input, when it is a terminal or a pipe:"}, {}, {}};
    commands.items = OperatorCommandDocs();
    page.sections.push_back(commands);

    page.sections.push_back(
        {"Signals",
         {"SIGTERM and SIGINT stop the server cleanly: it stops serving, waits for the writer to store every "
          "table and every settled hand, logs \"stopped\" and exits with status 0. systemctl stop sends SIGTERM."},
         {},
         {}});

    tools::ManSection environment{"Environment", {}, {}, {}};
    // The entries describe a chain of password sources: an explicit file, the systemd credential,
    // ZINDLE_DB_PASSWORD, then PGPASSWORD.
    environment.items = {
        {"CREDENTIALS_DIRECTORY",
         "Set by systemd for a service with LoadCredential=. The file " + std::string(kDbPasswordCredential) +
             " in it holds the PostgreSQL password when --db-password-file names none."},
        {"ZINDLE_DB_PASSWORD", "The PostgreSQL password, when neither a file nor a credential gives one."},
        {"PGPASSWORD", "Read when ZINDLE_DB_PASSWORD is not set."},
    };
    page.sections.push_back(environment);

    tools::ManSection files{"Files", {}, {}, {}};
    files.items = {
        {"/etc/zindle/server.conf", "The options of the installed service."},
        {"/etc/zindle/db-password", "The PostgreSQL password, handed to the service as its credential "
                                    "db-password when the service is told to load it."},
        {"/var/lib/zindle-server/zindle-server.db", "The service's SQLite file: accounts, hands and live tables."},
    };
    page.sections.push_back(files);

    tools::ManSection examples{"Examples", {"A server for a game on this machine, with its pages on port 8088:"}, {}, {}};
    // The padding spaces line up the shell comments in the rendered examples.
    examples.examples = {"zindle-server --port 4000 --open --bots 2 --http-port 8088",
                         "systemctl start zindle-server     # the installed service",
                         "journalctl -u zindle-server        # its log"};
    page.sections.push_back(examples);

    // Cross-references, given as a single paragraph.
    page.sections.push_back({"See also", {"zindle(6), zindle-lobby(6), systemctl(1), journalctl(1)"}, {}, {}});
    return page;
}

}  // namespace zindle::server
