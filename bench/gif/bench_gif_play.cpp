// Cost of playing an animation: the client's GIF player against QMovie in a QLabel, on
// animations generated with the client's encoder, with the same number of frames each.
//
// Ours: GifPlayer loads the bytes (decoding every frame up front), and each later frame
// is one step of its Action 3 (compose, publish as a live picture), painted the way the
// window renderer paints a live picture (QImage over the pixels, QPainter::drawImage into
// an offscreen QImage). QMovie: a QMovie on a QBuffer shown by a QLabel; each frame is a
// jumpToNextFrame and a QWidget::render of the label into an offscreen QImage (QMovie
// decodes as it plays, caching nothing, which is its default). No timer runs and no real
// time is waited on either side.
//
// Both sides run alternately in the same process; each figure is the best of the rounds.
// Prints times and the ratio ours / QMovie (below 1: ours costs less). Asserts nothing
// about time.
//
// Usage: bench_gif_play [rounds, default 3]

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "media/gif/gif_encoder.h"
#include "media/gif/live_pictures.h"
#include "media/gif_player.h"
#include "platform/timer.h"
#include "platform/window_model.h"

namespace {

namespace gif = zindle::media::gif;
namespace platform = zindle::platform;
using Clock = std::chrono::steady_clock;

// Timers that never fire: frames advance only when the benchmark steps them.
class StillTimer : public platform::Timer {
public:
    void SetInterval(int ms) override { interval_ = ms; }
    int Interval() const override { return interval_; }
    void Start() override { active_ = true; }
    void Stop() override { active_ = false; }
    bool IsActive() const override { return active_; }

private:
    int interval_ = 0;
    bool active_ = false;
};

class StillTimers : public platform::TimerFactory {
public:
    std::unique_ptr<platform::Timer> CreateTimer() override { return std::make_unique<StillTimer>(); }
};

struct Lcg {
    std::uint32_t s;
    std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
};

struct Sample {
    std::string name;
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    int frames = 0;
};

Sample Make(std::string name, int width, int height, std::vector<gif::EncodeFrame> frames) {
    gif::EncodeOptions o;
    o.canvasWidth = width;
    o.canvasHeight = height;
    o.loops = 0;  // forever, so that QMovie plays on past the last frame
    Sample s{std::move(name), gif::EncodeGif(o, frames), width, height, static_cast<int>(frames.size())};
    if (s.bytes.empty()) {
        std::fprintf(stderr, "the encoder refused the sample %s\n", s.name.c_str());
        std::exit(1);
    }
    return s;
}

std::vector<Sample> Corpus() {
    std::vector<Sample> out;
    Lcg rng{2024};
    {
        // A table animation: 120x90, transparency, a patch changing per frame.
        std::vector<gif::EncodeFrame> frames;
        for (int k = 0; k < 24; ++k) {
            gif::EncodeFrame f;
            f.width = 120;
            f.height = 90;
            f.delayMs = 80;
            f.disposal = k % 4 == 0 ? gif::Disposal::Background : gif::Disposal::Keep;
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    const bool inPatch = std::abs(x - 60 - 40 * (k % 3 - 1)) < 25 && std::abs(y - 45) < 30;
                    const bool hole = ((x / 10) ^ (y / 10) ^ k) % 7 == 0;
                    f.pixels.push_back(hole ? 0u : 0xFF000000u | (inPatch ? 0xC02020u + static_cast<std::uint32_t>(k) * 0x0404u : 0x207040u));
                }
            }
            frames.push_back(std::move(f));
        }
        out.push_back(Make("table animation 120x90, transparent", 120, 90, std::move(frames)));
    }
    {
        // A portrait: a 200x240 first frame, then small sub-rectangles (eyes, mouth).
        std::vector<gif::EncodeFrame> frames;
        gif::EncodeFrame first;
        first.width = 200;
        first.height = 240;
        first.delayMs = 100;
        first.disposal = gif::Disposal::Keep;
        for (int y = 0; y < first.height; ++y) {
            for (int x = 0; x < first.width; ++x) {
                first.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>((x + y) / 2 % 64 * 3) << 16 | 0x3050u);
            }
        }
        frames.push_back(std::move(first));
        for (int k = 1; k < 30; ++k) {
            gif::EncodeFrame f;
            f.left = 40 + (k % 5) * 8;
            f.top = 60 + (k % 3) * 40;
            f.width = 60;
            f.height = 30;
            f.delayMs = 100;
            f.disposal = k % 2 == 0 ? gif::Disposal::Previous : gif::Disposal::Keep;
            for (int i = 0; i < f.width * f.height; ++i) f.pixels.push_back(0xFF000000u | ((rng.Next() >> 8) % 16) * 0x0F0F0Fu);
            frames.push_back(std::move(f));
        }
        out.push_back(Make("portrait 200x240, small frames", 200, 240, std::move(frames)));
    }
    {
        // Large and noisy: full frames of noise in 256 colours (a palette of its own per
        // frame, so every frame carries a local colour table).
        std::vector<gif::EncodeFrame> frames;
        for (int k = 0; k < 10; ++k) {
            std::vector<std::uint32_t> palette;
            for (int c = 0; c < 256; ++c) palette.push_back(0xFF000000u | (rng.Next() >> 8));
            gif::EncodeFrame f;
            f.width = 800;
            f.height = 600;
            f.delayMs = 40;
            for (int i = 0; i < f.width * f.height; ++i) f.pixels.push_back(palette[rng.Next() >> 24]);
            frames.push_back(std::move(f));
        }
        out.push_back(Make("large noise 800x600, 256 colours", 800, 600, std::move(frames)));
    }
    return out;
}

struct Timing {
    double startSeconds = std::numeric_limits<double>::max();  // bytes to first frame painted
    double frameSeconds = std::numeric_limits<double>::max();  // each later frame
    void Keep(double start, double perFrame) {
        startSeconds = std::min(startSeconds, start);
        frameSeconds = std::min(frameSeconds, perFrame);
    }
};

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const QColor kBackground(0x40, 0x60, 0x80);

// The client: the player, and the renderer's way of painting a live picture.
QImage PlayOurs(const Sample& s, int frames, Timing& t) {
    platform::Window window("bench");
    platform::Control& control = window.Add("picture", platform::ControlKind::Picture);
    control.Resize(s.width, s.height);
    StillTimers timers;
    zindle::media::LivePictures pictures;
    zindle::media::GifPlayer player(window, control, timers, pictures);
    player.SetDelayAnimation(2);  // show frame 1 and wait to be told
    QImage target(s.width, s.height, QImage::Format_ARGB32_Premultiplied);

    const auto paint = [&] {
        QPainter painter(&target);
        painter.fillRect(target.rect(), kBackground);
        const zindle::media::LivePicture* pic = pictures.Find(player.LivePictureId());
        if (pic == nullptr || pic->width <= 0 || pic->height <= 0) return;
        const QRect rect(static_cast<int>(control.Geom().left), static_cast<int>(control.Geom().top),
                         static_cast<int>(control.Geom().width), static_cast<int>(control.Geom().height));
        const QImage frame(reinterpret_cast<const uchar*>(pic->pixels.data()), pic->width, pic->height, pic->width * 4,
                           QImage::Format_ARGB32_Premultiplied);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, pic->smooth);
        if (!rect.isEmpty()) painter.setClipRect(rect, Qt::IntersectClip);
        painter.drawImage(QRectF(rect.topLeft(), QSizeF(pic->drawWidth, pic->drawHeight)), frame);
    };

    const auto start = Clock::now();
    if (!player.LoadAnimatedGIF_Array(s.bytes)) {
        std::fprintf(stderr, "our player refused %s: %s\n", s.name.c_str(), player.LastError().c_str());
        std::exit(1);
    }
    paint();
    const double startSeconds = Since(start);
    const auto play = Clock::now();
    for (int i = 1; i < frames; ++i) {
        player.SetAction(3);  // the next frame, then pause
        paint();
    }
    t.Keep(startSeconds, Since(play) / (frames - 1));
    if (player.CurrentFrame() != (frames - 1) % s.frames + 1) {
        std::fprintf(stderr, "our player is on frame %d, not %d\n", player.CurrentFrame(), (frames - 1) % s.frames + 1);
        std::exit(1);
    }
    return target;
}

// QMovie in a QLabel, rendered offscreen.
QImage PlayQMovie(const Sample& s, int frames, Timing& t) {
    const QByteArray data(reinterpret_cast<const char*>(s.bytes.data()), static_cast<qsizetype>(s.bytes.size()));
    QImage target(s.width, s.height, QImage::Format_ARGB32_Premultiplied);
    int shown = 0;

    const auto start = Clock::now();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QMovie movie(&buffer, "gif");
    QLabel label;
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, kBackground);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setContentsMargins(0, 0, 0, 0);
    label.resize(s.width, s.height);
    QObject::connect(&movie, &QMovie::frameChanged, [&shown](int) { ++shown; });
    label.setMovie(&movie);
    movie.jumpToNextFrame();
    label.render(&target);
    const double startSeconds = Since(start);
    const auto play = Clock::now();
    for (int i = 1; i < frames; ++i) {
        movie.jumpToNextFrame();
        label.render(&target);
    }
    t.Keep(startSeconds, Since(play) / (frames - 1));
    if (shown != frames) {
        std::fprintf(stderr, "QMovie showed %d frames, not %d\n", shown, frames);
        std::exit(1);
    }
    return target;
}

// Pixels that differ between the two last pictures (both on the same background).
long Differences(const QImage& a, const QImage& b) {
    long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) n += ra[x] != rb[x] ? 1 : 0;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 100) : 3;

    const auto made = Clock::now();
    const std::vector<Sample> corpus = Corpus();
    std::printf("%zu animations made with the client's encoder in %.1f s\n", corpus.size(), Since(made));
    std::printf("%-36s %7s %8s | %10s %10s %6s | %10s %10s %6s | %6s | %s\n", "sample", "frames", "bytes", "ours ms",
                "QMovie ms", "ratio", "ours us/f", "QMovie us/f", "ratio", "total", "last frame");
    std::printf("%-36s %7s %8s | %29s | %29s | %6s |\n", "", "played", "", "start (bytes to frame 1)",
                "each later frame", "ratio");
    for (const Sample& s : corpus) {
        const int frames = std::max(3 * s.frames, 30);
        Timing ours;
        Timing theirs;
        QImage lastOurs;
        QImage lastTheirs;
        for (int r = 0; r < rounds; ++r) {
            lastOurs = PlayOurs(s, frames, ours);
            lastTheirs = PlayQMovie(s, frames, theirs);
        }
        const double totalOurs = ours.startSeconds + ours.frameSeconds * (frames - 1);
        const double totalTheirs = theirs.startSeconds + theirs.frameSeconds * (frames - 1);
        const long diff = Differences(lastOurs, lastTheirs);
        std::printf("%-36s %7d %8zu | %10.3f %10.3f %6.2f | %10.1f %10.1f %6.2f | %6.2f | %s\n", s.name.c_str(), frames,
                    s.bytes.size(), ours.startSeconds * 1e3, theirs.startSeconds * 1e3,
                    ours.startSeconds / theirs.startSeconds, ours.frameSeconds * 1e6, theirs.frameSeconds * 1e6,
                    ours.frameSeconds / theirs.frameSeconds, totalOurs / totalTheirs,
                    diff == 0 ? "same pixels" : (std::to_string(diff) + " pixels differ").c_str());
    }
    std::printf("ratio = ours / QMovie in time, best of %d rounds run alternately (below 1: ours costs less)\n", rounds);
    return 0;
}
