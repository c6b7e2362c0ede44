#pragma once
// An audio server for the benchmarks' clients, so that the music really plays while they
// are measured: the one PULSE_SERVER names, or else a PulseAudio daemon of the benchmark's
// own with one null sink, in a private folder, ended with the benchmark.

#include <QProcess>
#include <QTemporaryDir>

#include <string>

namespace zindle::bench {

class AudioServer {
public:
    AudioServer();
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    // Why there is none (empty when there is one); the clients then play nothing.
    const std::string& Missing() const { return missing_; }
    // Whether the process `pid` has a stream playing on the server now.
    bool Playing(qint64 pid) const;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    std::string missing_;
};

}  // namespace zindle::bench
