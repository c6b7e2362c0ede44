#include "platform/qt/qt_sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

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
// How long the program's end waits for the sound thread to let go of the audio server.
constexpr unsigned long kFinishWaitMs = 2000;

// The samples of one sound, handed to the audio output as it asks for them: once, then
// the trailing silence, or round and round.
class Samples final : public QIODevice {
public:
    // 8-bit samples are unsigned: their silence is 0x80.
    Samples(QByteArray pcm, bool loop, qint64 silence, char silenceByte, QObject* parent)
        : QIODevice(parent),
          pcm_(std::move(pcm)),
          loop_(loop && !pcm_.isEmpty()),
          silence_(silence),
          silenceByte_(silenceByte) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        const qint64 left = loop_ ? pcm_.size() : pcm_.size() + silence_ - position_;
        return std::max<qint64>(left, 0) + QIODevice::bytesAvailable();
    }
    void Rewind() { position_ = 0; }

protected:
    qint64 readData(char* out, qint64 max) override {
        qint64 done = 0;
        while (done < max) {
            if (position_ < pcm_.size()) {
                const qint64 n = std::min(max - done, pcm_.size() - position_);
                std::memcpy(out + done, pcm_.constData() + position_, static_cast<std::size_t>(n));
                position_ += n;
                done += n;
            } else if (loop_) {
                position_ = 0;
            } else if (position_ < pcm_.size() + silence_) {
                const qint64 n = std::min(max - done, pcm_.size() + silence_ - position_);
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
    QByteArray pcm_;
    bool loop_;
    qint64 silence_;
    char silenceByte_;
    qint64 position_ = 0;
};

}  // namespace

// The one buffer, on the sound thread.
class QtSound::Player final : public QObject {
public:
    void Play(const QString& path, bool loop) {
        Drop();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return;
        const QByteArray bytes = file.readAll();
        const auto wav = media::ReadWav(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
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
        source_ = new Samples(QByteArray(reinterpret_cast<const char*>(wav->samples.data()),
                                         static_cast<qsizetype>(wav->samples.size())),
                              loop, silence, wav->bitsPerSample == 8 ? static_cast<char>(0x80) : '\0', this);
        sink_->start(source_);
    }
    void Stop() {
        if (sink_ == nullptr) return;
        sink_->stop();
        source_->Rewind();
    }
    void SetGain(double gain) {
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

QtSound::QtSound() = default;

QtSound::~QtSound() {
    if (thread_ == nullptr) return;
    Player* player = player_;
    QThread* thread = thread_;
    QMetaObject::invokeMethod(player, [player, thread] {
        delete player;
        thread->quit();
    });
    // A thread still caught in the audio server is left to the end of the process rather
    // than holding up the program's end.
    if (thread->wait(kFinishWaitMs)) delete thread;
}

void QtSound::Open() {
    if (thread_ != nullptr) return;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("zindle sound"));
    player_ = new Player;
    player_->moveToThread(thread_);
    thread_->start();
}

void QtSound::Play(const std::string& wavPath, bool loop) {
    if (player_ == nullptr) return;
    Player* player = player_;
    const QString path = QString::fromStdString(wavPath);
    QMetaObject::invokeMethod(player, [player, path, loop] { player->Play(path, loop); });
}

void QtSound::Stop() {
    if (player_ == nullptr) return;
    Player* player = player_;
    QMetaObject::invokeMethod(player, [player] { player->Stop(); });
}

void QtSound::SetGain(double gain) {
    if (player_ == nullptr) return;
    Player* player = player_;
    QMetaObject::invokeMethod(player, [player, gain] { player->SetGain(gain); });
}

}  // namespace zindle::platform::qt
