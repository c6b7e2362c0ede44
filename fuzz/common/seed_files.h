#pragma once
// The seed programs' common end: each seed, a name and its bytes, written to
// OUTDIR/<name>.bin. Usage of a seed program: <program> OUTDIR.

#include <cstdio>
#include <fstream>
#include <string>

namespace zindle::fuzz {

// `seeds`: a list of items with a `name` and `bytes` (contiguous bytes). Returns the
// program's exit status: 0, 1 when a file could not be written, 2 on a wrong command line.
template <class Seeds>
int WriteSeedFiles(int argc, char** argv, const Seeds& seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    for (const auto& s : seeds) {
        const std::string path = std::string(argv[1]) + "/" + s.name + ".bin";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace zindle::fuzz
