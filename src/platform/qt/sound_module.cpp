// The sound module: the one buffer, played through the audio server's own client library
// (PulseAudio's, which PipeWire answers too), in a library of its own that the client loads
// on its first sound (see sound_module.h).
//
// Memory is what shaped it. The samples are read from the file as the server asks for
// them, never held whole (the music loop is the largest thing the client would hold), and
// nothing but the server's client library is loaded for it: no media framework, whose
// device lists and buffers cost more than the sound itself.
#include "platform/qt/sound_module.h"

#include <QFile>
#include <QString>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/volume.h>
#include <pulse/thread-mainloop.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "media/wav_file.h"

namespace zindle::platform::qt {

namespace {

// A file larger than this is not read: no sound of the game comes near it.
constexpr off_t kMaxFileBytes = 64 * 1024 * 1024;
// The audio server holds up to two seconds of the sound and asks for more once a second
// has played: a looping music wakes the client about once a second, not forty times. A new
// sound does not wait for that: the stream it replaces goes with everything it holds, and
// the new one starts as soon as a tenth of a second has come. Every sound is followed by a
// moment of silence, so that its last samples are heard too.
constexpr int kServerBufferMs = 2000;
constexpr int kServerRefillMs = 1000;
// A looping music has no end to be heard in time and is replaced or stopped at once
// whatever the server holds: it is given twice as much, and wakes the client every two
// seconds.
constexpr int kLoopBufferMs = 4000;
constexpr int kLoopRefillMs = 2000;
constexpr int kStartAfterMs = 100;
constexpr int kTrailingSilenceMs = 250;

// The samples of one sound, read from its file as the audio server asks for them: once,
// then the trailing silence, or round and round. Only the file's header is ever mapped.
class Samples {
public:
    static std::unique_ptr<Samples> Open(const QString& path, bool loop) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return nullptr;
        auto samples = std::unique_ptr<Samples>(new Samples(fd, loop));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxFileBytes) {
            return nullptr;
        }
        const auto size = static_cast<std::size_t>(st.st_size);
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped == MAP_FAILED) return nullptr;
        const auto layout = media::ReadWavLayout(std::span(static_cast<const std::uint8_t*>(mapped), size));
        ::munmap(mapped, size);
        if (!layout || layout->dataBytes == 0) return nullptr;
        samples->layout_ = *layout;
        const std::size_t bytesPerSecond = static_cast<std::size_t>(layout->sampleRate) * layout->FrameBytes();
        const auto frame = static_cast<std::size_t>(layout->FrameBytes());
        samples->silence_ = bytesPerSecond * kTrailingSilenceMs / 1000 / frame * frame;
        return samples;
    }
    ~Samples() { ::close(fd_); }
    Samples(const Samples&) = delete;
    Samples& operator=(const Samples&) = delete;

    const media::WavLayout& Layout() const { return layout_; }
    bool Loops() const { return loop_; }
    std::size_t BytesPerSecond() const {
        return static_cast<std::size_t>(layout_.sampleRate) * static_cast<std::size_t>(layout_.FrameBytes());
    }

    // A sound played once is over, its silence after it too (or its file cannot be read
    // any more).
    bool Over() const { return !loop_ && position_ >= layout_.dataBytes + silence_; }

    // Fills `out` with whole frames; returns how many bytes.
    std::size_t Read(char* out, std::size_t max) {
        const auto frame = static_cast<std::size_t>(layout_.FrameBytes());
        max = max / frame * frame;
        const std::size_t size = layout_.dataBytes;
        std::size_t done = 0;
        while (done < max) {
            if (position_ < size) {
                const std::size_t n = std::min(max - done, size - position_);
                const ssize_t got = ::pread(fd_, out + done, n, static_cast<off_t>(layout_.dataOffset + position_));
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    // The file went away or shrank: nothing more to play.
                    loop_ = false;
                    position_ = size + silence_;
                    break;
                }
                position_ += static_cast<std::size_t>(got);
                done += static_cast<std::size_t>(got);
            } else if (loop_) {
                position_ = 0;
            } else if (position_ < size + silence_) {
                const std::size_t n = std::min(max - done, size + silence_ - position_);
                std::memset(out + done, Silence(), n);
                position_ += n;
                done += n;
            } else {
                break;
            }
        }
        return done / frame * frame;
    }

private:
    Samples(int fd, bool loop) : fd_(fd), loop_(loop) {}

    // 8-bit samples are unsigned: their silence is 0x80.
    int Silence() const { return layout_.bitsPerSample == 8 ? 0x80 : 0; }

    int fd_;
    bool loop_;
    media::WavLayout layout_;
    std::size_t silence_ = 0;
    std::size_t position_ = 0;
};

// The one buffer, on the sound thread. The audio server's client library runs its own
// thread; everything both threads touch is touched under its lock.
class Player final : public SoundPlayer {
public:
    Player() = default;
    ~Player() override {
        if (loop_ == nullptr) return;
        pa_threaded_mainloop_stop(loop_);
        DropStream();
        if (context_ != nullptr) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_free(loop_);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void Play(const QString& path, bool loop) override {
        // The file's header is read here, on the sound thread, not under the lock.
        std::unique_ptr<Samples> samples = Samples::Open(path, loop);
        if (!Running()) return;
        Locked lock(loop_);
        DropStream();
        pending_ = std::move(samples);
        gain_ = 1.0;
        if (pending_ == nullptr || !Connect()) return;
        if (pa_context_get_state(context_) == PA_CONTEXT_READY) Start();
    }

    void Stop() override {
        if (loop_ == nullptr) return;
        Locked lock(loop_);
        pending_.reset();
        DropStream();
    }

    void SetGain(double gain) override {
        if (loop_ == nullptr) return;
        Locked lock(loop_);
        const double wanted = std::clamp(gain, 0.0, 1.0);
        if (wanted == gain_) return;
        gain_ = wanted;
        ApplyGain();
    }

private:
    class Locked {
    public:
        explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
        ~Locked() { pa_threaded_mainloop_unlock(loop_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // The client library's thread, started on the first sound.
    bool Running() {
        if (loop_ != nullptr) return true;
        loop_ = pa_threaded_mainloop_new();
        if (loop_ == nullptr) return false;
        if (pa_threaded_mainloop_start(loop_) < 0) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
        return true;
    }

    // A connection to the audio server, or one on its way. A server that went away is
    // asked again at the next sound. Under the lock.
    bool Connect() {
        if (context_ != nullptr) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (PA_CONTEXT_IS_GOOD(state)) return true;
            pa_context_unref(context_);
            context_ = nullptr;
        }
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "zindle");
        if (context_ == nullptr) return false;
        pa_context_set_state_callback(context_, &Player::ContextChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
            pa_context_unref(context_);
            context_ = nullptr;
            return false;
        }
        return true;
    }

    // On the library's thread, under the lock.
    static void ContextChanged(pa_context* context, void* self) {
        auto* player = static_cast<Player*>(self);
        if (context != player->context_) return;
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY && player->pending_ != nullptr) player->Start();
        if (!PA_CONTEXT_IS_GOOD(state)) {
            player->pending_.reset();
            player->DropStream();
        }
    }

    // The pending sound into a new stream. Under the lock, with the connection ready.
    void Start() {
        const media::WavLayout& layout = pending_->Layout();
        pa_sample_spec sampleFormat{};
        sampleFormat.format = layout.bitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
        sampleFormat.rate = static_cast<std::uint32_t>(layout.sampleRate);
        sampleFormat.channels = static_cast<std::uint8_t>(layout.channels);
        stream_ = pa_stream_new(context_, "zindle", &sampleFormat, nullptr);
        if (stream_ == nullptr) {
            pending_.reset();
            return;
        }
        samples_ = std::move(pending_);
        pa_stream_set_write_callback(stream_, &Player::WriteWanted, this);
        pa_stream_set_state_callback(stream_, &Player::StreamChanged, this);
        const auto bytes = [&](int ms) {
            const std::size_t frame = static_cast<std::size_t>(layout.FrameBytes());
            return static_cast<std::uint32_t>(samples_->BytesPerSecond() * static_cast<std::size_t>(ms) / 1000 / frame * frame);
        };
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        const bool loop = samples_->Loops();
        attr.tlength = bytes(loop ? kLoopBufferMs : kServerBufferMs);
        attr.prebuf = bytes(kStartAfterMs);
        attr.minreq = bytes(loop ? kLoopRefillMs : kServerRefillMs);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) DropStream();
    }

    // On the library's thread, under the lock: a gain set while the stream was on its way.
    // At full gain the server's own volume for the game (the user's mixer) stays.
    static void StreamChanged(pa_stream* stream, void* self) {
        auto* player = static_cast<Player*>(self);
        if (stream == player->stream_ && pa_stream_get_state(stream) == PA_STREAM_READY && player->gain_ < 1.0) {
            player->ApplyGain();
        }
    }

    // The gain is the server's volume of the stream, so that a change is heard at once,
    // not after what the server holds already. Under the lock.
    void ApplyGain() {
        if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
        pa_cvolume volume;
        pa_cvolume_set(&volume, pa_stream_get_sample_spec(stream_)->channels, pa_sw_volume_from_linear(gain_));
        if (pa_operation* set = pa_context_set_sink_input_volume(context_, pa_stream_get_index(stream_), &volume, nullptr,
                                                                 nullptr)) {
            pa_operation_unref(set);
        }
    }

    // On the library's thread, under the lock: the server has room for `bytes` more.
    static void WriteWanted(pa_stream* stream, std::size_t bytes, void* self) {
        auto* player = static_cast<Player*>(self);
        if (stream != player->stream_ || player->samples_ == nullptr) return;
        while (bytes > 0) {
            void* buffer = nullptr;
            std::size_t room = bytes;
            if (pa_stream_begin_write(stream, &buffer, &room) < 0 || buffer == nullptr) return;
            const std::size_t n = player->samples_->Read(static_cast<char*>(buffer), room);
            if (n == 0) {
                pa_stream_cancel_write(stream);
                if (!player->samples_->Over()) return;
                // All written: the server plays out what it holds, then the stream goes.
                if (!player->draining_) {
                    player->draining_ = true;
                    if (pa_operation* drain = pa_stream_drain(stream, &Player::Drained, self)) {
                        pa_operation_unref(drain);
                    }
                }
                return;
            }
            if (pa_stream_write(stream, buffer, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
            bytes -= std::min(bytes, n);
        }
    }

    static void Drained(pa_stream* stream, int /*success*/, void* self) {
        auto* player = static_cast<Player*>(self);
        if (stream == player->stream_) player->DropStream();
    }

    // Under the lock (or with the library's thread stopped).
    void DropStream() {
        if (stream_ != nullptr) {
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
            stream_ = nullptr;
        }
        samples_.reset();
        draining_ = false;
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::unique_ptr<Samples> samples_;  // what stream_ plays
    std::unique_ptr<Samples> pending_;  // what plays once the connection is ready
    double gain_ = 1.0;
    bool draining_ = false;
};

}  // namespace

}  // namespace zindle::platform::qt

extern "C" Q_DECL_EXPORT zindle::platform::qt::SoundPlayer* zindle_create_sound_player() {
    return new zindle::platform::qt::Player();
}
