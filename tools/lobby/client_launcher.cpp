#include "lobby/client_launcher.h"

#include <cstdio>

namespace zindle::lobby {

ClientLauncher::ClientLauncher(QObject* parent) : QObject(parent) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardInputFile(QProcess::nullDevice());
    connect(&process_, &QProcess::readyReadStandardOutput, this, [this] {
        const QByteArray out = process_.readAllStandardOutput();
        std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stderr);
        std::fflush(stderr);
    });
    connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        emit finished(code, status == QProcess::CrashExit);
    });
}

ClientLauncher::~ClientLauncher() {
    disconnect(&process_, nullptr, this, nullptr);
    Stop();
}

bool ClientLauncher::Launch(const QString& program, const QString& line, QString* error) {
    if (Running()) {
        *error = "the client is running already";
        return false;
    }
    process_.start(program, {line});
    if (!process_.waitForStarted()) {
        *error = "cannot start " + program + ": " + process_.errorString();
        return false;
    }
    return true;
}

void ClientLauncher::Stop(int graceMs) {
    if (!Running()) return;
    process_.terminate();
    if (process_.waitForFinished(graceMs)) return;
    process_.kill();
    process_.waitForFinished(graceMs);
}

}  // namespace zindle::lobby
