// QtSound never holds the program up and never fails loudly: without an audio server, and
// with files that are missing or are no sound, a short run plays, stops and ends as usual.
#include "platform/qt/qt_sound.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

namespace zindle::platform::qt {
namespace {

struct ProbeCase {
    const char* name;
    const char* file;  // in a fresh folder; "" keeps it missing
    std::string content;
    bool noServer;     // the audio server's socket leads nowhere
};

class QtSoundProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(QtSoundProbe, PlaysStopsAndEndsWithoutAWord) {
    const ProbeCase& p = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(p.file[0] != '\0' ? p.file : "missing.wav");
    if (p.file[0] != '\0') {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.content.data(), static_cast<qint64>(p.content.size()));
    }
    QProcess probe;
    auto env = QProcessEnvironment::systemEnvironment();
    if (p.noServer) env.insert("PULSE_SERVER", "unix:" + dir.filePath("no-server"));
    probe.setProcessEnvironment(env);
    probe.start(ZINDLE_SOUND_PROBE, {path});
    ASSERT_TRUE(probe.waitForStarted(5000));
    // Generous: the run itself lasts 0.6 s; a probe still running now hangs.
    const bool ended = probe.waitForFinished(20000);
    if (!ended) probe.kill();
    ASSERT_TRUE(ended) << "the sound held the program up";
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitCode(), 0);
}

// A header that promises 16-bit mono samples that never come.
constexpr char kCutShortBytes[] = "RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x22\x56\x00\x00"
                                  "\x44\xac\x00\x00\x02\x00\x10\x00" "data\x00\x10\x00\x00\x01\x02";
const std::string kCutShort(kCutShortBytes, sizeof(kCutShortBytes) - 1);

// A tenth of a second of silence, 16-bit mono at 22,050 Hz.
std::string TenthOfASecond() {
    const auto le = [](std::uint32_t v, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    };
    const std::uint32_t data = 2 * 2205;
    return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(22050, 4) + le(44100, 4) +
           le(2, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Failures, QtSoundProbe,
    ::testing::Values(ProbeCase{"missing_file", "", "", false}, ProbeCase{"not_a_sound", "x.wav", "just text", false},
                      ProbeCase{"cut_short", "cut.wav", kCutShort, false},
                      ProbeCase{"no_audio_server", "quiet.wav", TenthOfASecond(), true}),
    [](const ::testing::TestParamInfo<ProbeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace zindle::platform::qt
