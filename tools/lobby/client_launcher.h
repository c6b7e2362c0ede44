#pragma once
// Starts the client with its command line and watches it. The client's standard output
// goes to the lobby's standard error, so the lobby's own output stays one line per event.

#include <QObject>
#include <QProcess>
#include <QString>

namespace zindle::lobby {

class ClientLauncher : public QObject {
    Q_OBJECT

public:
    explicit ClientLauncher(QObject* parent = nullptr);
    // Ends a client still running (see Stop).
    ~ClientLauncher() override;

    // Starts `program` with `line` as its one argument. Fails when a client is running
    // already or the program cannot be started; `error` never quotes the line, which
    // carries the credential.
    bool Launch(const QString& program, const QString& line, QString* error);
    bool Running() const { return process_.state() != QProcess::NotRunning; }
    qint64 Pid() const { return process_.processId(); }

    // Asks a running client to end, and kills it when it has not after `graceMs`.
    void Stop(int graceMs = 3000);

signals:
    // `crashed`: ended by a signal, `code` is then meaningless.
    void finished(int code, bool crashed);

private:
    QProcess process_;
};

}  // namespace zindle::lobby
