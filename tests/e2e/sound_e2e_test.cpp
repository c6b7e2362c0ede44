// What the real client plays, heard through the test run's own PulseAudio daemon: each
// test loads a null sink of its own there and points its client at it (PULSE_SINK), so
// the music of the clients other tests run at the same time never reaches the recording;
// the sink's monitor is recorded (parec) while the client plays, and the recording is
// held against the WAV files the client was given.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "media/wav_file.h"
#include "dump_json.h"
#include "peers.h"
#include "protocol/builders.h"
#include "protocol/server_messages.h"

namespace zindle::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kAliceBit = 2;
constexpr std::uint8_t kBobBit = 4;
constexpr std::uint8_t kCarolBit = 1;

// Analysis in windows of 10 ms; a window below this RMS (about -58 dB) is silence.
constexpr double kWindowSeconds = 0.01;
constexpr double kSilence = 40;

// ---- the WAV files ---------------------------------------------------------------------

struct Wav {
    int rate = 0;
    std::vector<std::int16_t> samples;  // mono
};

// 16-bit mono: what the artwork generator writes.
std::optional<Wav> ReadMonoWav(const fs::path& path) {
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    const auto wav = media::ReadWav(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (!wav || wav->channels != 1 || wav->bitsPerSample != 16 || wav->samples.empty()) return std::nullopt;
    Wav w;
    w.rate = wav->sampleRate;
    for (std::size_t i = 0; i + 1 < wav->samples.size(); i += 2) {
        w.samples.push_back(static_cast<std::int16_t>(wav->samples[i] | (wav->samples[i + 1] << 8)));
    }
    return w;
}

// ---- energy --------------------------------------------------------------------------

// RMS of each window.
std::vector<double> Envelope(const std::vector<std::int16_t>& s, int rate) {
    const auto n = static_cast<std::size_t>(std::lround(rate * kWindowSeconds));
    std::vector<double> out;
    for (std::size_t at = 0; at + n <= s.size(); at += n) {
        double sum = 0;
        for (std::size_t i = at; i < at + n; ++i) sum += double(s[i]) * s[i];
        out.push_back(std::sqrt(sum / double(n)));
    }
    return out;
}

double Mean(const std::vector<double>& v, std::size_t from, std::size_t to) {
    if (to <= from) return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += v[i];
    return sum / double(to - from);
}

// The best normalised correlation of `pattern` with the recording at a start in
// [from, to): 1 when the pattern is there alone, unchanged.
double BestMatch(const std::vector<std::int16_t>& rec, std::size_t from, std::size_t to,
                 const std::vector<std::int16_t>& pattern, std::size_t n) {
    double pp = 0;
    for (std::size_t i = 0; i < n; ++i) pp += double(pattern[i]) * pattern[i];
    double best = 0;
    for (std::size_t at = from; at < to && at + n <= rec.size(); ++at) {
        double rp = 0, rr = 0;
        for (std::size_t i = 0; i < n; ++i) {
            rp += double(rec[at + i]) * pattern[i];
            rr += double(rec[at + i]) * rec[at + i];
        }
        if (rr > 0 && pp > 0) best = std::max(best, rp / std::sqrt(rr * pp));
    }
    return best;
}

// Where the sound is audible: the last window above silence, plus one.
std::size_t AudibleEnd(const std::vector<double>& env) {
    std::size_t end = env.size();
    while (end > 0 && env[end - 1] < kSilence) --end;
    return end;
}

// The stretch of sound before the trailing silence: [begin, end) in windows, with the
// gaps shorter than `bridge` windows inside it (the quiet moments of the music) bridged.
struct LastSound {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t silenceAfter = 0;  // windows of silence to the end of the recording
};
LastSound FindLastSound(const std::vector<double>& env, std::size_t bridge) {
    LastSound s;
    s.end = AudibleEnd(env);
    s.silenceAfter = env.size() - s.end;
    std::size_t quiet = 0;
    s.begin = s.end;
    for (std::size_t i = s.end; i > 0; --i) {
        if (env[i - 1] < kSilence) {
            if (++quiet > bridge) break;
        } else {
            quiet = 0;
            s.begin = i - 1;
        }
    }
    return s;
}

// ---- the recorder ----------------------------------------------------------------------

// Why sound cannot be heard here, or empty when the test daemon answers.
std::string AudioUnavailable() {
    const char* server = std::getenv("PULSE_SERVER");
    const char* sink = std::getenv("ZINDLE_TEST_SINK");
    if (server == nullptr || *server == '\0' || sink == nullptr || *sink == '\0') {
        return "no test audio daemon: PULSE_SERVER and ZINDLE_TEST_SINK are not set (scripts/test.sh starts "
               "PulseAudio with a null sink and sets both)";
    }
    for (const char* tool : {"pactl", "parec"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            return std::string(tool) + " is missing (package pulseaudio-utils; scripts/test.sh installs it)";
        }
    }
    QProcess info;
    info.start("pactl", {"info"});
    if (!info.waitForFinished(5000) || info.exitCode() != 0) {
        return std::string("the test audio daemon at ") + server + " does not answer: " +
               info.readAllStandardError().toStdString();
    }
    return {};
}

// A null sink of this test's own on the run's daemon, named after the run's sink and this
// process, unloaded at the end.
class OwnSink {
public:
    explicit OwnSink(int rate)
        : name_(std::string(std::getenv("ZINDLE_TEST_SINK")) + "_" + std::to_string(::getpid())) {
        QProcess load;
        load.start("pactl", {"load-module", "module-null-sink", QString::fromStdString("sink_name=" + name_),
                             "rate=" + QString::number(rate), "norewinds=1"});
        if (!load.waitForFinished(5000) || load.exitCode() != 0) {
            why_ = "pactl load-module module-null-sink failed: " + load.readAllStandardError().toStdString();
            return;
        }
        module_ = load.readAllStandardOutput().trimmed().toStdString();
    }
    ~OwnSink() {
        if (module_.empty()) return;
        QProcess unload;
        unload.start("pactl", {"unload-module", QString::fromStdString(module_)});
        unload.waitForFinished(5000);
    }
    bool Ready() const { return !module_.empty(); }
    const std::string& Why() const { return why_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::string module_;  // its index on the daemon
    std::string why_;
};

// parec on a null sink's monitor, mono at the WAV files' rate, read as it comes.
class Recorder {
public:
    Recorder(const std::string& sink, int rate) : rate_(rate) {
        const QString monitor = QString::fromStdString(sink) + ".monitor";
        QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] { bytes_ += proc_.readAllStandardOutput(); });
        proc_.start("parec", {"--raw", "--format=s16le", "--channels=1", "--rate=" + QString::number(rate),
                              "--latency-msec=20", "-d", monitor});
        proc_.waitForStarted(5000);
    }
    // With ZINDLE_TEST_RECORDING_DIR set, the recording is kept there as <name>.raw
    // (16-bit little-endian mono at the WAV files' rate) for a look afterwards.
    void Keep(const std::string& name) {
        const char* dir = std::getenv("ZINDLE_TEST_RECORDING_DIR");
        if (dir == nullptr || *dir == '\0') return;
        bytes_ += proc_.readAllStandardOutput();
        QFile f(QString::fromStdString(std::string(dir) + "/" + name + ".raw"));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes_);
    }
    ~Recorder() {
        proc_.kill();
        proc_.waitForFinished(3000);
    }
    bool Running() const { return proc_.state() == QProcess::Running; }
    std::string Errors() { return proc_.readAllStandardError().toStdString(); }
    std::vector<std::int16_t> Samples() {
        bytes_ += proc_.readAllStandardOutput();
        std::vector<std::int16_t> s(static_cast<std::size_t>(bytes_.size()) / 2);
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes_.constData()) + 2 * i;
            s[i] = static_cast<std::int16_t>(b[0] | (b[1] << 8));
        }
        return s;
    }
    std::vector<double> Env() { return Envelope(Samples(), rate_); }

private:
    int rate_;
    QProcess proc_;
    QByteArray bytes_;
};

// ---- the client's side ------------------------------------------------------------------

class SoundEndToEnd : public ::testing::Test {
protected:
    void TearDown() override {
        if (recorder) recorder->Keep(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void SetUp() override {
        const std::string why = AudioUnavailable();
        ASSERT_TRUE(why.empty()) << why;
        const fs::path common = ZINDLE_COMMON_DIR;
        music = ReadMonoWav(common / "music" / "majiang.wav").value_or(Wav{});
        tile = ReadMonoWav(common / "zindle" / "xuanpai.wav").value_or(Wav{});
        ASSERT_GT(music.rate, 0) << "the music is missing from " << common;
        ASSERT_EQ(tile.rate, music.rate) << "the tile sound is missing or has another rate";
        // The client as installed: its program folder beside the shared common folder.
        std::error_code error;
        fs::copy(common, fs::path(work.Path()) / "common", fs::copy_options::recursive, error);
        ASSERT_FALSE(error) << error.message();
        binary = CopyClientInto(work.Path() + "/program");
        sink = std::make_unique<OwnSink>(music.rate);
        ASSERT_TRUE(sink->Ready()) << sink->Why();
        recorder = std::make_unique<Recorder>(sink->Name(), music.rate);
        ASSERT_TRUE(recorder->Running()) << recorder->Errors();
    }

    double Seconds(std::size_t windows) const { return double(windows) * kWindowSeconds; }
    // The music's quiet moments are short; a longer gap ends a stretch of sound.
    std::size_t Bridge() const { return static_cast<std::size_t>(0.25 / kWindowSeconds); }

    // The login accepted and alice seated at a table of three.
    void SeatAlice(FakeServer& server, bool others = true) {
        const auto before = server.received.size();
        ASSERT_TRUE(WaitFor([&] { return server.received.size() >= before + 272; }, 15000)) << "no login";
        server.Send(protocol::BuildLoginReply(protocol::login_reply::kAccepted, 20, ""));
        server.Send(protocol::BuildPlayerInfo(StandInPlayer("alice", kAliceBit), kAliceBit));
        if (!others) return;
        server.Send(protocol::BuildPlayerInfo(StandInPlayer("bob", kBobBit), kAliceBit));
        server.Send(protocol::BuildPlayerInfo(StandInPlayer("carol", kCarolBit), kAliceBit));
    }

    // Waits until the recording ends in at least `seconds` of the music.
    void HearMusic(double seconds) {
        const bool heard = WaitFor([&] {
            const auto env = recorder->Env();
            const LastSound s = FindLastSound(env, Bridge());
            return s.silenceAfter == 0 && Seconds(s.end - s.begin) >= seconds;
        }, 20000);
        ASSERT_TRUE(heard) << "no music at start-up; " << Describe();
        const auto env = recorder->Env();
        const LastSound s = FindLastSound(env, Bridge());
        const auto given = Envelope(music.samples, music.rate);
        const std::size_t n = std::min(s.end - s.begin, given.size());
        const double recorded = Mean(env, s.end - n, s.end);
        EXPECT_GT(recorded, 0.5 * Mean(given, 0, n)) << "the music is heard at full volume";
        EXPECT_LT(recorded, 2.0 * Mean(given, 0, n));
    }

    std::string Describe() {
        const auto env = recorder->Env();
        const LastSound s = FindLastSound(env, Bridge());
        return "recorded " + std::to_string(Seconds(env.size())) + " s; last sound " + std::to_string(Seconds(s.begin)) +
               ".." + std::to_string(Seconds(s.end)) + " s, then " + std::to_string(Seconds(s.silenceAfter)) +
               " s of silence " + recorder->Errors();
    }

    RuntimeDir work;
    Wav music;
    Wav tile;
    std::string binary;
    std::unique_ptr<OwnSink> sink;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(SoundEndToEnd, TheMusicPlaysUntilATilePressAndAfterTheTileSoundAllIsSilent) {
    ASSERT_TRUE(HaveXTools()) << "Xvfb and xdotool are needed to press a tile (scripts/test.sh installs them)";
    FakeLobby lobby("Lobby T");
    FakeServer server;
    XDisplay display(1024, 768);
    ASSERT_TRUE(display.Ready());
    const std::string dump = work.Path() + "/state.json";
    ClientOptions options;
    options.binary = binary;
    options.display = display.Name();
    options.environment = {{"PULSE_SINK", sink->Name()}};
    ClientProcess client(AliceLine(server.port), dump, options);
    SeatAlice(server);
    HearMusic(2.0);

    // The server gives alice the turn without a call to show, so without a sound.
    protocol::CallResultFields turn;
    turn.callerSeatBit = kBobBit;
    turn.nextSeatBit = kAliceBit;
    server.Send(protocol::BuildCallResult(turn));
    constexpr int kKind = 4;
    const QString tileButton = QString("MJ_Oper(%1)").arg(kKind);
    ASSERT_TRUE(WaitFor([&] {
        const QJsonObject d = Parse(client.Dump());
        return d["table"].toObject()["canOperate"].toBool() && ControlOf(d, tileButton)["visible"].toBool();
    })) << client.Stderr();
    const QJsonObject d = Parse(client.Dump());
    const QJsonObject table = WindowOf(d, "MainForm");
    const QJsonObject button = ControlOf(d, tileButton);
    ASSERT_TRUE(display.Click(table["left"].toDouble() + button["x"].toDouble() + button["width"].toDouble() / 2,
                              table["top"].toDouble() + button["y"].toDouble() + button["height"].toDouble() / 2));
    ASSERT_TRUE(WaitFor([&] { return Parse(client.Dump())["table"].toObject()["lastSoundId"].toInt() == 7; }))
        << "the press reached the client";

    // The turn's ticks start 10 s after it opened; everything is heard well before.
    const auto tileEnv = Envelope(tile.samples, tile.rate);
    const std::size_t tileWindows = AudibleEnd(tileEnv);
    const std::size_t wantSilence = static_cast<std::size_t>(1.5 / kWindowSeconds);
    const bool settled = WaitFor([&] {
        const LastSound s = FindLastSound(recorder->Env(), Bridge());
        return s.silenceAfter >= wantSilence && s.end - s.begin > tileWindows;
    }, 8000);
    ASSERT_TRUE(settled) << "the sound did not end in silence; " << Describe();

    // The stretch of sound ends with the tile sound, whole, alone, and the music runs up
    // to it.
    const auto samples = recorder->Samples();
    const auto env = Envelope(samples, music.rate);
    const LastSound s = FindLastSound(env, Bridge());
    const std::size_t tileStart = s.end - tileWindows;
    EXPECT_GE(Seconds(tileStart - s.begin), 2.0) << "the music played until the press; " << Describe();
    const auto window = static_cast<std::size_t>(std::lround(music.rate * kWindowSeconds));
    const std::size_t slack = 5 * window;
    const std::size_t tileSamples = tileWindows * window;
    const double match = BestMatch(samples, tileStart * window - slack, tileStart * window + slack, tile.samples, tileSamples);
    EXPECT_GT(match, 0.8) << "the tile sound ends the stretch; " << Describe();
    const auto given = Envelope(music.samples, music.rate);
    const double before = Mean(env, tileStart - static_cast<std::size_t>(0.5 / kWindowSeconds), tileStart - 2);
    EXPECT_GT(before, 0.3 * Mean(given, 0, given.size())) << "the music was on just before the tile sound";
}

}  // namespace
}  // namespace zindle::e2e
