// The client's GIF decoder against giflib on decoding a file and composing every frame
// to 0xAARRGGBB, on a corpus the benchmark generates itself with the client's encoder
// (deterministic: the same bytes on every run). Both sides compose with the client's
// compositor; giflib's frames are handed to it as decoded by DGifSlurp.
//
// For each sample it prints the time ratio (best of three rounds, same run) and, when
// valgrind is installed, the instruction ratio counted by callgrind: the program runs
// itself once per sample and side under callgrind, counting only the decode and the
// composition (for giflib: DGifOpen + DGifSlurp, the composition, DGifCloseFile; the
// copy of giflib's frames into the compositor's input is neither counted nor timed).
// Before measuring, both must compose the same pictures. Asserts nothing.
//
// Usage: bench_gif [seconds per time measurement, default 0.5]
//        bench_gif --no-count [seconds]       time ratios only
//        bench_gif --write-corpus DIR          the samples as DIR/<n>.gif
//        bench_gif --count ours|giflib FILE    one counted run (what callgrind runs)

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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
using Bytes = std::vector<std::uint8_t>;

struct Lcg {
    std::uint32_t s;
    std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    // 0..n-1 from the high bits, which are the random ones.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Next()) * n) >> 32); }
};

struct Sample {
    std::string name;
    Bytes bytes;
    double megapixels = 0;  // composed per run: canvas pixels times frames
};

Sample Make(const std::string& name, const gif::EncodeOptions& o, const std::vector<gif::EncodeFrame>& frames) {
    Sample s{name, gif::EncodeGif(o, frames), 0};
    int w = 0;
    int h = 0;
    for (const auto& f : frames) {
        w = std::max(w, f.left + f.width);
        h = std::max(h, f.top + f.height);
    }
    s.megapixels = static_cast<double>(w) * h * static_cast<double>(frames.size()) / 1e6;
    return s;
}

std::uint32_t Clamp8(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

// A photograph stand-in: smooth colour fields (two gradients and a soft ring) with grain,
// far more than 256 colours, so the encoder reduces it to a full table.
gif::EncodeFrame Photo(Lcg& rng, int w, int h) {
    gif::EncodeFrame f;
    f.width = w;
    f.height = h;
    f.pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 3;
            const int dy = y - h / 2;
            const int ring = (dx * dx + dy * dy) / (w / 4 + 1) % 96;
            const int grain = static_cast<int>(rng.Below(13)) - 6;
            const int r = x * 200 / w + ring / 2 + grain;
            const int g = y * 180 / h + 40 - ring / 3 + grain;
            const int b = (x + y) * 120 / (w + h) + ring + grain;
            f.pixels.push_back(0xFF000000u | Clamp8(r) << 16 | Clamp8(g) << 8 | Clamp8(b));
        }
    }
    return f;
}

std::vector<std::uint32_t> RandomPalette(Lcg& rng, int colours) {
    std::vector<std::uint32_t> p;
    for (int i = 0; i < colours; ++i) p.push_back(0xFF000000u | (rng.Next() >> 8));
    return p;
}

std::vector<Sample> Corpus() {
    std::vector<Sample> out;
    Lcg rng{12345};
    out.push_back(Make("photo 1024x768", {}, {Photo(rng, 1024, 768)}));
    {
        gif::EncodeOptions o;
        o.interlace = true;
        out.push_back(Make("photo 800x600, interlaced", o, {Photo(rng, 800, 600)}));
    }
    {
        // Noise in every one of 256 colours: the codes are nearly all literals.
        std::vector<gif::EncodeFrame> frames;
        const int w = 480;
        const int h = 360;
        for (int k = 0; k < 12; ++k) {
            gif::EncodeFrame f;
            // A full first frame, then patches that wander over it.
            f.width = k == 0 ? w : 320;
            f.height = k == 0 ? h : 240;
            f.left = k == 0 ? 0 : static_cast<int>(rng.Below(static_cast<std::uint32_t>(w - f.width + 1)));
            f.top = k == 0 ? 0 : static_cast<int>(rng.Below(static_cast<std::uint32_t>(h - f.height + 1)));
            f.delayMs = 40;
            f.disposal = gif::Disposal::Keep;
            const auto palette = RandomPalette(rng, 256);
            for (int i = 0; i < f.width * f.height; ++i) f.pixels.push_back(palette[rng.Below(256)]);
            frames.push_back(std::move(f));
        }
        gif::EncodeOptions o;
        o.loops = 0;
        out.push_back(Make("noisy animation 12 x 480x360, 256 colours", o, frames));
    }
    {
        // Interlaced animation of coarser noise (pairs of pixels in 64 colours).
        std::vector<gif::EncodeFrame> frames;
        const auto palette = RandomPalette(rng, 64);
        for (int k = 0; k < 8; ++k) {
            gif::EncodeFrame f;
            f.width = 400;
            f.height = 300;
            f.delayMs = 60;
            for (int i = 0; i < f.width * f.height; i += 2) {
                const std::uint32_t c = palette[rng.Below(64)];
                f.pixels.insert(f.pixels.end(), {c, c});
            }
            frames.push_back(std::move(f));
        }
        gif::EncodeOptions o;
        o.loops = 0;
        o.interlace = true;
        out.push_back(Make("interlaced noisy animation 8 x 400x300", o, frames));
    }
    {
        // Sprites on a transparent ground, each frame cleared after showing: a ball of
        // shaded colour with a noisy rim moving over a 320x240 canvas.
        std::vector<gif::EncodeFrame> frames;
        const int cw = 320;
        const int ch = 240;
        for (int k = 0; k < 24; ++k) {
            gif::EncodeFrame f;
            f.width = 160;
            f.height = 120;
            f.left = (k * 37) % (cw - f.width + 1);
            f.top = (k * 23) % (ch - f.height + 1);
            if (k == 0) {
                f.width = cw;  // the first frame spans the canvas
                f.height = ch;
                f.left = 0;
                f.top = 0;
            }
            f.delayMs = 50;
            f.disposal = gif::Disposal::Background;
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    const int dx = x - f.width / 2;
                    const int dy = y - f.height / 2;
                    const int d2 = dx * dx * 4 + dy * dy * 7;
                    const int grain = static_cast<int>(rng.Below(24));
                    if (d2 > 3600 * 7 + static_cast<int>(rng.Below(3000))) {
                        f.pixels.push_back(0u);  // transparent
                    } else {
                        const int shade = 255 - d2 / 120 - grain;
                        f.pixels.push_back(0xFF000000u | Clamp8(shade) << 16 | Clamp8(shade / 2 + k * 4) << 8 |
                                           Clamp8(64 + grain * 4));
                    }
                }
            }
            frames.push_back(std::move(f));
        }
        gif::EncodeOptions o;
        o.loops = 0;
        o.canvasWidth = cw;
        o.canvasHeight = ch;
        out.push_back(Make("transparent animation 24 frames, disposal 2", o, frames));
    }
    {
        // Flat artwork: large areas of few colours (long strings, the table refilled often).
        gif::EncodeFrame f;
        f.width = 1024;
        f.height = 768;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                f.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(((x / 64) ^ (y / 48)) & 7) * 0x203040u);
            }
        }
        out.push_back(Make("flat 1024x768, 8 colours", {}, {f}));
    }
    {
        // A small game animation: many 120x90 frames, a patch of them transparent.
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
        out.push_back(Make("small animation 40 x 120x90, transparent", o, frames));
    }
    return out;
}

// Composed canvases of every frame, summed into one value so that the comparison of the
// two decoders covers every pixel.
std::uint64_t Fold(std::uint64_t h, const std::vector<std::uint32_t>& canvas) {
    for (const std::uint32_t p : canvas) h = (h ^ p) * 0x100000001B3ull;
    return h;
}

// The counted functions: callgrind collects only while one of them runs (their names
// are what --toggle-collect matches, hence C linkage and no inlining).
extern "C" {
__attribute__((noinline)) std::uint64_t zindle_counted_ours(const Bytes& bytes, bool fold);
__attribute__((noinline)) std::uint64_t zindle_counted_compose(const gif::Image& image, bool fold);
}

std::uint64_t ComposeAll(const gif::Image& image, bool fold) {
    gif::Compositor comp(image);
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < image.frames.size(); ++i) {
        const auto& canvas = comp.Show(i);
        if (fold) h = Fold(h, canvas);
    }
    return h;
}

extern "C" std::uint64_t zindle_counted_ours(const Bytes& bytes, bool fold) {
    const gif::DecodeResult r = gif::Decode(bytes);
    if (!r.Ok()) return 0;
    return ComposeAll(r.image, fold) | 1;
}

extern "C" std::uint64_t zindle_counted_compose(const gif::Image& image, bool fold) { return ComposeAll(image, fold) | 1; }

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

extern "C" {
__attribute__((noinline)) GifFileType* zindle_counted_giflib_decode(MemoryInput* in);
__attribute__((noinline)) void zindle_counted_giflib_close(GifFileType* file);
}

extern "C" GifFileType* zindle_counted_giflib_decode(MemoryInput* in) {
    int error = 0;
    GifFileType* file = DGifOpen(in, ReadMemory, &error);
    if (file == nullptr) return nullptr;
    if (DGifSlurp(file) != GIF_OK) {
        DGifCloseFile(file, &error);
        return nullptr;
    }
    return file;
}

extern "C" void zindle_counted_giflib_close(GifFileType* file) {
    int error = 0;
    DGifCloseFile(file, &error);
}

// giflib's frames as the compositor's input, with the same rules the client's decoder
// applies (canvas = union of the frames; restore-previous on the first frame is none).
gif::Image FromGiflib(GifFileType* file) {
    gif::Image img;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& s = file->SavedImages[i];
        gif::Frame f;
        f.left = s.ImageDesc.Left;
        f.top = s.ImageDesc.Top;
        f.width = s.ImageDesc.Width;
        f.height = s.ImageDesc.Height;
        f.interlaced = s.ImageDesc.Interlace;
        const ColorMapObject* map = s.ImageDesc.ColorMap != nullptr ? s.ImageDesc.ColorMap : file->SColorMap;
        f.localTable = s.ImageDesc.ColorMap != nullptr;
        for (int c = 0; map != nullptr && c < map->ColorCount; ++c) {
            const GifColorType& e = map->Colors[c];
            f.palette.push_back(static_cast<std::uint32_t>(e.Red) << 16 | static_cast<std::uint32_t>(e.Green) << 8 | e.Blue);
        }
        GraphicsControlBlock gcb{};
        if (DGifSavedExtensionToGCB(file, i, &gcb) == GIF_OK) {
            f.hasControl = true;
            f.delayMs = gcb.DelayTime * 10;
            f.disposal = static_cast<gif::Disposal>(gcb.DisposalMode & 3);
            if (i == 0 && f.disposal == gif::Disposal::Previous) f.disposal = gif::Disposal::None;
            f.transparentIndex = gcb.TransparentColor;
        }
        const std::size_t n = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height);
        f.indices.assign(s.RasterBits, s.RasterBits + n);
        img.canvasWidth = std::max(img.canvasWidth, f.left + f.width);
        img.canvasHeight = std::max(img.canvasHeight, f.top + f.height);
        img.frames.push_back(std::move(f));
    }
    return img;
}

std::uint64_t GiflibRun(const Bytes& bytes, bool fold) {
    MemoryInput in{bytes.data(), bytes.size(), 0};
    GifFileType* file = zindle_counted_giflib_decode(&in);
    if (file == nullptr) return 0;
    const gif::Image img = FromGiflib(file);
    const std::uint64_t h = zindle_counted_compose(img, fold);
    zindle_counted_giflib_close(file);
    return h;
}
#endif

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

std::optional<Bytes> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

#ifdef ZINDLE_BENCH_WITH_GIFLIB
bool HaveValgrind() { return std::system("valgrind --version >/dev/null 2>&1") == 0; }

// Instructions callgrind counted inside the counted functions for one run of `side` on
// the sample in `file`; nullopt when the run failed.
std::optional<unsigned long long> CountInstructions(const std::string& side, const std::filesystem::path& file,
                                                    const std::filesystem::path& dir) {
    const std::filesystem::path outFile = dir / ("callgrind." + side + "." + file.stem().string());
    std::fflush(stdout);  // the child must not print what the parent has buffered
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        const std::string outArg = "--callgrind-out-file=" + outFile.string();
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::freopen("/dev/null", "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        execlp("valgrind", "valgrind", "--tool=callgrind", outArg.c_str(), "--collect-atstart=no",
               "--toggle-collect=zindle_counted_*", self.c_str(), "--count", side.c_str(), file.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::ifstream in(outFile);
    std::string line;
    while (std::getline(in, line)) {
        // "totals: N" (or "summary: N" from older callgrinds), the first event being Ir.
        for (const char* key : {"totals:", "summary:"}) {
            if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
        }
    }
    return std::nullopt;
}
#endif

int CountOnce(const std::string& side, const std::string& path) {
    const std::optional<Bytes> bytes = ReadFile(path);
    if (!bytes) return 2;
    if (side == "ours") return zindle_counted_ours(*bytes, false) != 0 ? 0 : 1;
#ifdef ZINDLE_BENCH_WITH_GIFLIB
    if (side == "giflib") return GiflibRun(*bytes, false) != 0 ? 0 : 1;
#endif
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--count") return CountOnce(args[1], args[2]);
    const std::vector<Sample> corpus = Corpus();
    if (args.size() == 2 && args[0] == "--write-corpus") {
        std::filesystem::create_directories(args[1]);
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            if (!WriteFile(std::filesystem::path(args[1]) / (std::to_string(i + 1) + ".gif"), corpus[i].bytes)) return 1;
            std::printf("%zu.gif  %s\n", i + 1, corpus[i].name.c_str());
        }
        return 0;
    }
    bool count = true;
    if (!args.empty() && args[0] == "--no-count") {
        count = false;
        args.erase(args.begin());
    }
    const double seconds = !args.empty() ? std::max(0.05, std::atof(args[0].c_str())) : 0.5;

#ifdef ZINDLE_BENCH_WITH_GIFLIB
    std::filesystem::path dir;
    if (count && !HaveValgrind()) {
        std::printf("valgrind not found (Debian: valgrind): no instruction counts, time ratios only\n");
        count = false;
    }
    if (count) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zindle-bench-gif.XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            std::perror("bench_gif: temporary folder");
            return 1;
        }
        dir = tmpl;
    }
    std::printf("decode + compose every frame to 0xAARRGGBB, same bytes, same run\n");
    std::printf("%-44s %8s %9s %9s %7s", "sample", "bytes", "ours Mpx/s", "giflib", "speed");
    if (count) std::printf(" %13s %13s %7s", "ours Ir", "giflib Ir", "Ir");
    std::printf("\n");
    int failures = 0;
    double worst = 0;
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const Sample& s = corpus[i];
        const std::uint64_t a = zindle_counted_ours(s.bytes, true);
        const std::uint64_t b = GiflibRun(s.bytes, true);
        if (a == 0 || b == 0 || a != b) {
            std::printf("%-44s %s\n", s.name.c_str(),
                        a == 0 ? "our decoder refused the sample"
                               : (b == 0 ? "giflib refused the sample" : "the two decoders composed different pictures"));
            ++failures;
            continue;
        }
        const double ours = RunsPerSecond([&] { return zindle_counted_ours(s.bytes, false) != 0; }, seconds);
        // giflib's time: its decoding, plus the composition of its frames timed apart, so
        // that the copy between the two is left out as it is from the count.
        const double decodes = RunsPerSecond(
            [&] {
                MemoryInput in{s.bytes.data(), s.bytes.size(), 0};
                GifFileType* file = zindle_counted_giflib_decode(&in);
                if (file == nullptr) return false;
                zindle_counted_giflib_close(file);
                return true;
            },
            seconds);
        double composes = 0;
        {
            MemoryInput in{s.bytes.data(), s.bytes.size(), 0};
            GifFileType* file = zindle_counted_giflib_decode(&in);
            const gif::Image img = FromGiflib(file);
            zindle_counted_giflib_close(file);
            composes = RunsPerSecond([&] { return zindle_counted_compose(img, false) != 0; }, seconds);
        }
        const double theirs = 1.0 / (1.0 / decodes + 1.0 / composes);
        std::printf("%-44s %8zu %9.1f %9.1f %7.2f", s.name.c_str(), s.bytes.size(), ours * s.megapixels,
                    theirs * s.megapixels, ours / theirs);
        if (count) {
            const std::filesystem::path file = dir / (std::to_string(i + 1) + ".gif");
            const auto oi = WriteFile(file, s.bytes) ? CountInstructions("ours", file, dir) : std::nullopt;
            const auto ti = oi ? CountInstructions("giflib", file, dir) : std::nullopt;
            if (oi && ti && *ti > 0) {
                const double r = static_cast<double>(*oi) / static_cast<double>(*ti);
                worst = std::max(worst, r);
                std::printf(" %13llu %13llu %7.3f", *oi, *ti, r);
            } else {
                std::printf(" %13s %13s %7s", "callgrind", "failed", "-");
                ++failures;
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    if (count) std::filesystem::remove_all(dir);
    std::printf("speed: ours / giflib in frames per second (> 1: ours faster)\n");
    if (count) std::printf("Ir: ours / giflib in instructions (callgrind; goal <= 0.5); worst %.3f\n", worst);
    return failures == 0 ? 0 : 1;
#else
    (void)count;
    std::printf("built without giflib (Debian: libgif-dev): the client's decoder alone, no ratios\n");
    std::printf("%-44s %8s %10s\n", "sample", "bytes", "ours Mpx/s");
    for (const Sample& s : corpus) {
        const double ours = RunsPerSecond([&] { return zindle_counted_ours(s.bytes, false) != 0; }, seconds);
        if (ours < 0) {
            std::printf("%-44s our decoder refused the sample\n", s.name.c_str());
            return 1;
        }
        std::printf("%-44s %8zu %10.1f\n", s.name.c_str(), s.bytes.size(), ours * s.megapixels);
    }
    return 0;
#endif
}
