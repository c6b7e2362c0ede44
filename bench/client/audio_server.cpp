/*
 * Finds or provides a PulseAudio server for the benchmark clients. The constructor first requires
 * pactl, then either probes the server PULSE_SERVER already names or starts a private pulseaudio
 * inside the temporary directory and exports PULSE_SERVER so later child processes use it. Any
 * failure leaves a reason in missing_ instead of throwing. The destructor stops the daemon, and
 * Playing asks pactl which processes have streams.
 */
#include "audio_server.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>

#include "../../tests/e2e/peers.h"

namespace zindle::bench {

namespace {

// Runs `pactl info` with PULSE_SERVER set to `server`; true only if it finishes within 3 s, exits
// normally and returns code 0.
bool Answers(const QString& server) {
    QProcess info;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", server);
    info.setProcessEnvironment(env);
    info.start("pactl", {"info"});
    return info.waitForFinished(3000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

}  // namespace

AudioServer::AudioServer() {
    if (QStandardPaths::findExecutable("pactl").isEmpty()) {
        missing_ = "pactl is missing (package pulseaudio-utils)";
        return;
    }
    // A non-empty PULSE_SERVER is used as given: no daemon is started even when that server does
    // not answer.
    if (const char* given = std::getenv("PULSE_SERVER"); given != nullptr && *given != '\0') {
        if (!Answers(QString::fromLocal8Bit(given))) missing_ = std::string("the audio server at ") + given + " does not answer";
        return;
    }
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) {
        missing_ = "no PULSE_SERVER and no pulseaudio to start";
        return;
    }
    // HOME, runtime and state paths all point into dir_, so the daemon's socket and files stay
    // there and are removed with the directory.
    const QString root = dir_.path();
    const QString socket = root + "/native";
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root);
    env.insert("XDG_RUNTIME_DIR", root);
    env.insert("PULSE_RUNTIME_PATH", root);
    env.insert("PULSE_STATE_PATH", root);
    daemon_.setProcessEnvironment(env);
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    daemon_.setStandardErrorFile(QProcess::nullDevice());
    daemon_.start("pulseaudio", {"-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1", "--realtime=no",
                                 "--high-priority=no", "--load=module-null-sink sink_name=bench rate=44100",
                                 "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1"});
    const QString server = "unix:" + socket;
    // Waits up to 5 s for the process to start, then polls Answers for up to 10 s.
    if (!daemon_.waitForStarted(5000) || !e2e::WaitFor([&] { return Answers(server); }, 10000)) {
        missing_ = "the private PulseAudio daemon did not come up";
        return;
    }
    ::setenv("PULSE_SERVER", server.toLocal8Bit().constData(), 1);
}

// Asks the daemon to stop, and kills it if it has not exited after 3 s.
AudioServer::~AudioServer() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(3000);
}

bool AudioServer::Playing(qint64 pid) const {
    if (!missing_.empty()) return false;
    QProcess list;
    list.start("pactl", {"list", "sink-inputs"});
    if (!list.waitForFinished(3000)) return false;
    // Looks for the property line pactl prints per sink input, e.g. `application.process.id =
    // "1234"`; a pactl timeout also yields false.
    return list.readAllStandardOutput().contains(QByteArray("application.process.id = \"") + QByteArray::number(pid) + '"');
}

}  // namespace zindle::bench
