// zindle_manpages OUTDIR VERSION: writes the manual pages of the three programs into OUTDIR
// (zindle.6, zindle-lobby.6, zindle-server.6), each built from the code that defines the
// program's options.

#include <cstdio>
#include <fstream>
#include <string>

#include "client_manual.h"
#include "lobby/manual.h"
#include "server/manual.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zindle_manpages OUTDIR VERSION\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string version = std::string("zindle ") + argv[2];
    for (const auto& page : {zindle::manpages::ClientManual(), zindle::lobby::LobbyManual(), zindle::server::ServerManual()}) {
        const std::string path = dir + "/" + page.name + "." + std::to_string(page.section);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << zindle::tools::RenderManPage(page, version);
        out.close();
        if (!out) {
            std::fprintf(stderr, "zindle_manpages: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
