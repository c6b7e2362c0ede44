#include "platform/qt/qt_sound.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThread>

#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "platform/qt/sound_module.h"
#include "platform/qt/working_set.h"

namespace zindle::platform::qt {

namespace {
// How long the program's end waits for the sound thread to let go of the audio server.
constexpr unsigned long kFinishWaitMs = 2000;
}  // namespace

QtSound::QtSound(std::string modulePath) : modulePath_(std::move(modulePath)) {}

QtSound::~QtSound() {
    if (thread_ == nullptr) return;
    QThread* thread = thread_;
    QMetaObject::invokeMethod(context_, [this, thread] {
        delete player_;
        player_ = nullptr;
        thread->quit();
    });
    // A thread still caught in the audio server is left to the end of the process rather
    // than holding up the program's end.
    if (thread->wait(kFinishWaitMs)) {
        delete context_;  // its thread has ended: nothing runs on it any more
        delete thread;
    }
}

void QtSound::Open() {
    if (thread_ != nullptr) return;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("zindle sound"));
    context_ = new QObject;
    context_->moveToThread(thread_);
    thread_->start();
}

SoundPlayer* QtSound::PlayerOnThread() {
    if (player_ != nullptr || moduleTried_) return player_;
    moduleTried_ = true;
    const QString path = modulePath_.empty()
                             ? QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kSoundModuleFile)
                             : QString::fromStdString(modulePath_);
    // The library stays loaded to the end of the process: the audio server's client code
    // keeps threads and handlers of its own.
    const std::set<std::string> before = MappedFiles();
    QLibrary module(path);
    const auto create = reinterpret_cast<CreateSoundPlayerFn>(module.resolve(kCreateSoundPlayerSymbol));
    if (create == nullptr) {
        // The game goes on silent; the operator learns why once.
        std::fprintf(stderr, "zindle: no sound: %s\n", module.errorString().toLocal8Bit().constData());
        return nullptr;
    }
    player_ = create();
    // Loading the module and the libraries it needs (the audio server's client library
    // brings codecs the game never calls) touched their tables and set-up code once; those
    // pages go back, and what playing needs comes again as it plays.
    ReleaseIdlePages([&before](const std::string& file) { return before.count(file) == 0; });
    return player_;
}

void QtSound::Play(const std::string& wavPath, bool loop) {
    if (context_ == nullptr) return;
    const QString path = QString::fromStdString(wavPath);
    QMetaObject::invokeMethod(context_, [this, path, loop] {
        if (SoundPlayer* player = PlayerOnThread()) player->Play(path, loop);
    });
}

void QtSound::Stop() {
    if (context_ == nullptr) return;
    QMetaObject::invokeMethod(context_, [this] {
        if (player_ != nullptr) player_->Stop();
    });
}

void QtSound::SetGain(double gain) {
    if (context_ == nullptr) return;
    QMetaObject::invokeMethod(context_, [this, gain] {
        if (player_ != nullptr) player_->SetGain(gain);
    });
}

}  // namespace zindle::platform::qt
