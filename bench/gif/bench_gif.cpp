// Decode throughput of the client's GIF decoder on a corpus it generates with the
// client's encoder, and, when built with giflib, of giflib's DGifSlurp on the same
// bytes in the same run. Reports megapixels per second and the ratio; no assertions.
//
// Usage: bench_gif [seconds per measurement, default 0.5]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "media/gif/gif_decoder.h"
#include "media/gif/gif_encoder.h"

#ifdef ZINDLE_BENCH_WITH_GIFLIB
#include <gif_lib.h>
#endif

namespace {

namespace gif = zindle::media::gif;
using Clock = std::chrono::steady_clock;

struct Lcg {
    std::uint32_t s;
    std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
};

struct Sample {
    std::string name;
    std::vector<std::uint8_t> bytes;
    double megapixels = 0;  // decoded per run, summed over frames
};

Sample Make(const std::string& name, const gif::EncodeOptions& o, const std::vector<gif::EncodeFrame>& frames) {
    Sample s{name, gif::EncodeGif(o, frames), 0};
    for (const auto& f : frames) s.megapixels += static_cast<double>(f.width) * f.height / 1e6;
    return s;
}

std::vector<Sample> Corpus() {
    std::vector<Sample> out;
    Lcg rng{12345};
    {
        // A photograph-like picture: smooth colour with noise, reduced to 256 colours.
        gif::EncodeFrame f;
        f.width = 640;
        f.height = 480;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                const std::uint32_t n = rng.Next() >> 29;
                f.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>((x * 255 / 639 + n) & 255) << 16 |
                                   static_cast<std::uint32_t>((y * 255 / 479 + n) & 255) << 8 |
                                   static_cast<std::uint32_t>(((x + y) / 5) & 255));
            }
        }
        out.push_back(Make("photo 640x480, 256 colours", {}, {f}));
    }
    {
        // Flat artwork: large areas of few colours (long runs, many clear codes).
        gif::EncodeFrame f;
        f.width = 1024;
        f.height = 768;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) f.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(((x / 64) ^ (y / 48)) & 7) * 0x203040u);
        }
        out.push_back(Make("flat 1024x768, 8 colours", {}, {f}));
    }
    {
        // A game animation: 40 frames of 120x90 with transparency, changing a patch each.
        std::vector<gif::EncodeFrame> frames;
        for (int k = 0; k < 40; ++k) {
            gif::EncodeFrame f;
            f.width = 120;
            f.height = 90;
            f.delayMs = 80;
            f.disposal = k % 3 == 0 ? gif::Disposal::Background : gif::Disposal::Keep;
            for (int i = 0; i < f.width * f.height; ++i) {
                const std::uint32_t r = rng.Next();
                f.pixels.push_back((r >> 27) == 0 ? 0u : 0xFF000000u | ((r >> 8) % 40) * 0x050607u);
            }
            frames.push_back(std::move(f));
        }
        gif::EncodeOptions o;
        o.loops = 0;
        out.push_back(Make("animation 40 x 120x90, transparent", o, frames));
    }
    {
        // Interlaced noise in 64 colours.
        gif::EncodeFrame f;
        f.width = 500;
        f.height = 400;
        for (int i = 0; i < f.width * f.height; ++i) f.pixels.push_back(0xFF000000u | ((rng.Next() >> 8) % 64) * 0x030405u);
        gif::EncodeOptions o;
        o.interlace = true;
        out.push_back(Make("interlaced noise 500x400, 64 colours", o, {f}));
    }
    return out;
}

// Runs `once` repeatedly for at least `seconds` and returns the best runs per second
// over three rounds.
double RunsPerSecond(const std::function<bool()>& once, double seconds) {
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        int runs = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        do {
            if (!once()) return -1;
            ++runs;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < seconds / 3);
        best = std::max(best, runs / elapsed);
    }
    return best;
}

#ifdef ZINDLE_BENCH_WITH_GIFLIB
struct MemoryInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int ReadMemory(GifFileType* file, GifByteType* buf, int n) {
    auto* in = static_cast<MemoryInput*>(file->UserData);
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), in->size - in->pos);
    std::memcpy(buf, in->data + in->pos, take);
    in->pos += take;
    return static_cast<int>(take);
}

bool GiflibDecode(const std::vector<std::uint8_t>& bytes) {
    MemoryInput in{bytes.data(), bytes.size(), 0};
    int error = 0;
    GifFileType* file = DGifOpen(&in, ReadMemory, &error);
    if (file == nullptr) return false;
    const bool ok = DGifSlurp(file) == GIF_OK;
    DGifCloseFile(file, &error);
    return ok;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(0.05, std::atof(argv[1])) : 0.5;
    const std::vector<Sample> corpus = Corpus();
    std::printf("%-40s %10s %12s %12s %8s\n", "sample", "bytes", "ours Mpx/s", "giflib Mpx/s", "ratio");
    for (const Sample& s : corpus) {
        const double ours = RunsPerSecond([&] { return gif::Decode(s.bytes).Ok(); }, seconds);
        if (ours < 0) {
            std::printf("%-40s our decoder refused the sample\n", s.name.c_str());
            return 1;
        }
#ifdef ZINDLE_BENCH_WITH_GIFLIB
        const double theirs = RunsPerSecond([&] { return GiflibDecode(s.bytes); }, seconds);
        if (theirs < 0) {
            std::printf("%-40s giflib refused the sample\n", s.name.c_str());
            return 1;
        }
        std::printf("%-40s %10zu %12.1f %12.1f %8.2f\n", s.name.c_str(), s.bytes.size(), ours * s.megapixels,
                    theirs * s.megapixels, ours / theirs);
#else
        std::printf("%-40s %10zu %12.1f %12s %8s\n", s.name.c_str(), s.bytes.size(), ours * s.megapixels, "-", "-");
#endif
    }
    std::printf("ratio > 1: the client's decoder is faster (decode to colour indices, same bytes, same run)\n");
    return 0;
}
