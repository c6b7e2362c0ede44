#pragma once
// The client's own files (zindle.ini, chat.ini, info.vq): read only when they are what they
// claim to be, replaced whole without ever writing through a link, and rewritten by one
// process at a time. Anyone may put anything in the client's folder: a link to a device, a
// FIFO, a huge file, a link planted where a temporary file is expected.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace zindle::platform {

struct FileRead {
    // Unreadable: there is something at the path, but not a regular file that could be read
    // whole within the size limit.
    enum State { Missing, Read, Unreadable } state = Missing;
    std::string bytes;
};

// The whole file at `path`, if it is a regular file (or a link to one) of at most
// `maxBytes`. A device, a FIFO, a folder, a larger file or a failed read is Unreadable;
// nothing at the path (or a link to nothing) is Missing. Never waits for a writer.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Replaces the file at `path` with `bytes`: they go to a new file beside it under a name of
// its own (created exclusively, so a link planted there is never followed), are flushed to
// the disk and renamed over `path`. The new file keeps the old one's permissions. False,
// leaving whatever was at `path` as it was, when any step fails.
bool ReplaceFile(const std::string& path, std::string_view bytes);

// An exclusive lock on `path` between the processes (and threads) that rewrite it, held for
// the object's life. It is taken on a companion file, `path` + ".lock" (the file itself is
// replaced by a rename, so a lock on it would lock a file that is gone), which stays in
// place. Waits at most `wait` for another holder to let go; Held() is false then, and when
// the lock file cannot be opened or is not a regular file.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace zindle::platform
