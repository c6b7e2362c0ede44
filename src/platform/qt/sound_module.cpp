// The sound module: Qt Multimedia's audio output and the one buffer, in a library of its
// own that the client loads on its first sound (see sound_module.h).
#include "platform/qt/sound_module.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QString>

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "media/wav_file.h"

namespace zindle::platform::qt {

namespace {

// A file larger than this is not read: no sound of the game comes near it.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
// The audio server's buffer for the buffer, in milliseconds. The server starts a stream
// once this much has come and keeps what is left below it when the stream runs dry, so
// every sound is followed by more silence than this: its last samples are heard too.
constexpr int kServerBufferMs = 100;
constexpr int kTrailingSilenceMs = 250;

// The samples of one sound, handed to the audio output as it asks for them: once, then
// the trailing silence, or round and round.
class Samples final : public QIODevice {
public:
    // 8-bit samples are unsigned: their silence is 0x80.
    Samples(std::vector<std::uint8_t> pcm, bool loop, qint64 silence, char silenceByte, QObject* parent)
        : QIODevice(parent),
          pcm_(std::move(pcm)),
          loop_(loop && !pcm_.empty()),
          silence_(silence),
          silenceByte_(silenceByte) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        const qint64 size = Size();
        const qint64 left = loop_ ? size : size + silence_ - position_;
        return std::max<qint64>(left, 0) + QIODevice::bytesAvailable();
    }
    void Rewind() { position_ = 0; }

protected:
    qint64 readData(char* out, qint64 max) override {
        qint64 done = 0;
        const qint64 size = Size();
        while (done < max) {
            if (position_ < size) {
                const qint64 n = std::min(max - done, size - position_);
                std::memcpy(out + done, pcm_.data() + position_, static_cast<std::size_t>(n));
                position_ += n;
                done += n;
            } else if (loop_) {
                position_ = 0;
            } else if (position_ < size + silence_) {
                const qint64 n = std::min(max - done, size + silence_ - position_);
                std::memset(out + done, silenceByte_, static_cast<std::size_t>(n));
                position_ += n;
                done += n;
            } else {
                break;
            }
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 Size() const { return static_cast<qint64>(pcm_.size()); }

    std::vector<std::uint8_t> pcm_;
    bool loop_;
    qint64 silence_;
    char silenceByte_;
    qint64 position_ = 0;
};

// The one buffer, on the sound thread.
class Player final : public QObject, public SoundPlayer {
public:
    ~Player() override { Drop(); }
    void Play(const QString& path, bool loop) override {
        Drop();
        // The file is mapped rather than read, and its samples copied once: the music is
        // the largest thing the client holds, and the peak of loading it counts.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes || file.size() == 0) return;
        uchar* mapped = file.map(0, file.size());
        if (mapped == nullptr) return;
        auto wav = media::ReadWav(std::span(reinterpret_cast<const std::uint8_t*>(mapped),
                                            static_cast<std::size_t>(file.size())));
        file.unmap(mapped);
        file.close();
        if (!wav || wav->samples.empty()) return;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return;
        QAudioFormat format;
        format.setSampleRate(wav->sampleRate);
        format.setChannelCount(wav->channels);
        format.setSampleFormat(wav->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        const qint64 bytesPerSecond = qint64{wav->sampleRate} * wav->FrameBytes();
        sink_ = new QAudioSink(device, format, this);
        sink_->setBufferSize(static_cast<qsizetype>(bytesPerSecond * kServerBufferMs / 1000));
        sink_->setVolume(1.0);
        const qint64 silence = bytesPerSecond * kTrailingSilenceMs / 1000 / wav->FrameBytes() * wav->FrameBytes();
        const char silenceByte = wav->bitsPerSample == 8 ? static_cast<char>(0x80) : '\0';
        source_ = new Samples(std::move(wav->samples), loop, silence, silenceByte, this);
        sink_->start(source_);
    }
    void Stop() override {
        if (sink_ == nullptr) return;
        sink_->stop();
        source_->Rewind();
    }
    void SetGain(double gain) override {
        if (sink_ != nullptr) sink_->setVolume(std::clamp(gain, 0.0, 1.0));
    }
    void Drop() {
        if (sink_ != nullptr) {
            sink_->stop();
            delete sink_;
            sink_ = nullptr;
        }
        delete source_;
        source_ = nullptr;
    }

private:
    QAudioSink* sink_ = nullptr;
    Samples* source_ = nullptr;
};

}  // namespace

}  // namespace zindle::platform::qt

extern "C" Q_DECL_EXPORT zindle::platform::qt::SoundPlayer* zindle_create_sound_player() {
    return new zindle::platform::qt::Player();
}
