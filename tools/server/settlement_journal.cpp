/*
 * Keeps a crash-safe, append-only text journal of settled hands, one line per settlement: a
 * version tag, the hex-encoded uid and instance, the thread index, and up to three account and
 * score rows. Open locks the file exclusively, reads back every complete line into the pending
 * queue and cuts off a torn tail. Append writes and syncs a line before queueing it. PopFront
 * drops the oldest pending entry, and Clear empties both the queue and the file. Until Open
 * succeeds, Append and Clear only return false.
 */
#include "server/settlement_journal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zindle::server {

namespace {
constexpr char kVersion[] = "h1";  // the first field of every line

// Each byte becomes two lowercase digits, high nibble first: "A" (0x41) becomes "41". This way
// blanks or newlines inside a uid or instance cannot split the space-separated line.
std::string Hex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Only lowercase digits are accepted, and an odd length fails. For example, "41" gives "A", while
// "4A" returns false.
bool Unhex(const std::string& h, std::string* out) {
    if (h.size() % 2 != 0) return false;
    out->clear();
    auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (std::size_t i = 0; i < h.size(); i += 2) {
        const int hi = nibble(h[i]), lo = nibble(h[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

// Short writes are continued and EINTR is retried. A zero-byte write counts as failure, so the
// loop cannot spin.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

// An explicit path wins. Otherwise a file-backed SQLite store gets its own path plus ".settling".
// Failing both, a name is built from the instance, with other characters turned into '_' ("a b"
// gives "zindle-server-a_b.settling"), placed in STATE_DIRECTORY or the working directory.
std::string SettlementJournalPath(const std::string& chosen, const StoreLocation& location, const std::string& instance) {
    if (!chosen.empty()) return chosen;
    if (location.kind == StoreLocation::Kind::Sqlite && location.path != ":memory:" && !location.path.empty())
        return location.path + ".settling";
    std::string name = "zindle-server-";
    for (char c : instance) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    name += ".settling";
    const char* state = std::getenv("STATE_DIRECTORY");  // systemd's StateDirectory=
    if (state && *state) {
        std::string dir(state);
        // When several colon-separated directories are given, only the first is used.
        if (const auto colon = dir.find(':'); colon != std::string::npos) dir.resize(colon);
        return dir + "/" + name;
    }
    return name;
}

std::string EncodeJournalLine(const Settlement& s) {
    std::ostringstream out;
    // Example: uid "A", instance "B", thread 7 and one row (account 5, score 12) give "h1 41 42 7
    // 1 5 12".
    out << kVersion << ' ' << Hex(s.uid) << ' ' << Hex(s.instance) << ' ' << s.threadIndex << ' ' << s.rows.size();
    for (const SettlementRow& r : s.rows) out << ' ' << r.accountId << ' ' << r.finalScore;
    out << '\n';
    return out.str();
}

bool DecodeJournalLine(const std::string& line, Settlement* out) {
    std::istringstream in(line);
    std::string version, uid, instance;
    std::size_t rows = 0;
    Settlement s;
    // A wrong version, an unreadable field or a row count above three rejects the line.
    if (!(in >> version >> uid >> instance >> s.threadIndex >> rows) || version != kVersion || rows > 3) return false;
    if (!Unhex(uid, &s.uid) || !Unhex(instance, &s.instance) || s.uid.empty()) return false;
    for (std::size_t i = 0; i < rows; ++i) {
        SettlementRow r;
        if (!(in >> r.accountId >> r.finalScore)) return false;
        s.rows.push_back(r);
    }
    std::string rest;
    // Any token left after the rows makes the line invalid.
    if (in >> rest) return false;
    *out = std::move(s);
    return true;
}

SettlementJournal::~SettlementJournal() {
    if (fd_ >= 0) ::close(fd_);
}

bool SettlementJournal::Open(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path_ + ": " + why;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    };
    // O_APPEND makes every write land at the end, O_NOFOLLOW refuses a symbolic link, and a new
    // file is readable only by its owner.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return fail(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
    // Two servers appending to one journal would book each other's hands out of order.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return fail("another server keeps its settled hands there");
    std::string text;
    char buf[65536];
    // pread at offset text.size() reads the whole file whatever the file position; a return of
    // zero ends the loop at end of file.
    for (ssize_t n; (n = ::pread(fd_, buf, sizeof buf, static_cast<off_t>(text.size()))) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(std::strerror(errno));
        text.append(buf, static_cast<std::size_t>(n));
    }
    // A line cut short by a crash while it was written was never reported as kept.
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        Settlement s;
        if (DecodeJournalLine(text.substr(start, end - start), &s)) pending_.push_back(std::move(s));
    }
    // Its remains go, so that the next line starts on a line of its own.
    if (start < text.size() && ::ftruncate(fd_, static_cast<off_t>(start)) != 0) return fail(std::strerror(errno));
    return true;
}

bool SettlementJournal::Append(const Settlement& s) {
    if (fd_ < 0) return false;
    Settlement kept = s;
    // The queued copy carries no table pointer.
    kept.table = nullptr;
    // The settlement is queued only after both the write and fdatasync succeed.
    if (!WriteAll(fd_, EncodeJournalLine(kept)) || ::fdatasync(fd_) != 0) return false;
    pending_.push_back(std::move(kept));
    return true;
}

void SettlementJournal::PopFront() {
    if (!pending_.empty()) pending_.pop_front();
}

bool SettlementJournal::Clear() {
    if (fd_ < 0) return false;
    pending_.clear();
    // The queue is emptied even when truncation or fsync fails.
    return ::ftruncate(fd_, 0) == 0 && ::fsync(fd_) == 0;
}

}  // namespace zindle::server
