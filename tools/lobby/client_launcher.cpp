#include "lobby/client_launcher.h"

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

#include "lobby/lobby_options.h"

namespace zindle::lobby {

namespace {
constexpr int kOrphanExit = 128 + SIGTERM;
}  // namespace

ClientLauncher::ClientLauncher(QObject* parent) : QObject(parent) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardInputFile(QProcess::nullDevice());
    // The client gets its secrets on its command line and nowhere else: whatever it starts
    // (the browser for the rules page) inherits its environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(kCredentialVariable);
    env.remove(kProxyPasswordVariable);
    process_.setProcessEnvironment(env);
    // A lobby that dies without ending its client (killed, crashed) has the kernel end it:
    // the client says goodbye to the server on SIGTERM. Runs in the child before exec.
    const pid_t lobby = ::getpid();
    process_.setChildProcessModifier([lobby] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The lobby may have died before the line above took effect.
        if (::getppid() != lobby) ::_exit(kOrphanExit);
    });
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
