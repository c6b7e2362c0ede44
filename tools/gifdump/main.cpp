// zindle-gifdump IN.gif OUTDIR
//
// Decodes IN.gif with the client's own decoder and writes, in OUTDIR (created when
// missing), each composed frame as frame-N.rgba (canvas width * height pixels of 8-bit
// R, G, B, A; N from 1; transparent pixels have alpha 0) and frames.json (canvas size,
// loop count, each frame's delay in ms and disposal). Exits 1 with a one-line reason
// when the file cannot be read or does not load, 2 on wrong usage.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "media/gif/gif_decoder.h"
#include "gifdump/gif_dump.h"

namespace {

namespace fs = std::filesystem;
namespace gif = zindle::media::gif;

int Fail(const std::string& why) {
    std::fprintf(stderr, "zindle-gifdump: %s\n", why.c_str());
    return 1;
}

bool WriteFile(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zindle-gifdump IN.gif OUTDIR\n");
        return 2;
    }
    const fs::path in = argv[1];
    const fs::path outDir = argv[2];

    std::error_code ec;
    if (!fs::is_regular_file(in, ec)) return Fail(in.string() + (fs::exists(in, ec) ? ": not a regular file" : ": no such file"));
    std::vector<std::uint8_t> bytes;
    try {
        std::ifstream file(in, std::ios::binary);
        if (!file) return Fail(in.string() + ": cannot open");
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (file.bad()) return Fail(in.string() + ": read error");
    } catch (const std::exception&) {
        return Fail(in.string() + ": read error");
    }

    const gif::DecodeResult r = gif::Decode(bytes);
    if (!r.Ok()) return Fail(in.string() + ": " + r.error);

    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir)) return Fail(outDir.string() + ": cannot create directory");

    std::string failed;
    gif::ForEachComposedFrame(r.image, [&](std::size_t i, std::span<const std::uint8_t> rgba) {
        const fs::path p = outDir / gif::FrameFileName(i);
        if (failed.empty() && !WriteFile(p, rgba.data(), rgba.size())) failed = p.string() + ": cannot write";
    });
    if (!failed.empty()) return Fail(failed);
    const std::string json = gif::FramesJson(r.image);
    if (!WriteFile(outDir / "frames.json", json.data(), json.size())) return Fail((outDir / "frames.json").string() + ": cannot write");
    return 0;
}
