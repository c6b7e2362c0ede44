#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zindle::platform {

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes it now; false when the close reports an error (a write that did not land).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A name beside `path` that no one else picks: a planted file or link under a name that is
// fixed in advance is never ours.
std::string TemporaryName(const std::string& path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = path + ".";
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t bits = random();
        for (int k = 0; k < 4; ++k) name += kHex[(bits >> (4 * k)) & 0xFu];
    }
    return name + ".tmp";
}

constexpr int kTemporaryNameTries = 8;
// How often a waiting lock looks again.
constexpr std::chrono::milliseconds kLockRetry{2};

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    FileRead f;
    // Without O_NONBLOCK, opening a FIFO would wait for a writer that never comes.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        f.state = errno == ENOENT || errno == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
        return f;
    }
    f.state = FileRead::Unreadable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) return f;
    // The file may grow while it is read: one byte past the limit says it did.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > maxBytes) return f;
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return f;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    f.bytes = std::move(bytes);
    f.state = FileRead::Read;
    return f;
}

bool ReplaceFile(const std::string& path, std::string_view bytes) {
    std::string tmp;
    int raw = -1;
    for (int i = 0; i < kTemporaryNameTries && raw < 0; ++i) {
        tmp = TemporaryName(path);
        // O_EXCL makes a new file or fails, whatever stands at the name (a link included).
        raw = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) return false;
    }
    if (raw < 0) return false;
    Fd fd(raw);
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd.get(), old.st_mode & 07777);
    const bool written = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (!fd.Close() || !written || ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    // The lock file is never written: a link planted in its place is refused, not followed.
    Fd fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (fd.get() < 0) return;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const auto until = std::chrono::steady_clock::now() + wait;
    // A holder that never lets go (a hung or hostile process) costs a bounded wait, not the
    // window: the caller's write then fails.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) return;
        std::this_thread::sleep_for(kLockRetry);
    }
    fd_ = fd.Release();
}

FileLock::~FileLock() {
    // Closing the descriptor lets go of the lock.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace zindle::platform
