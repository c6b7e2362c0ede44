// Giving back idle pages: the pages of read-only file mappings go (and come back intact on
// the next touch); a page the process wrote to is never lost.
#include "platform/qt/working_set.h"

#include <QFile>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zindle::platform::qt {
namespace {

constexpr std::size_t kPages = 64;

// Resident kB of the mapping that starts at `start`, from /proc/self/smaps.
long long ResidentKb(const void* start) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = QByteArray::number(reinterpret_cast<quintptr>(start), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QByteArray first = line.split(' ').front();
        if (first.contains('-') && !first.endsWith(':')) inside = line.startsWith(head);
        if (inside && line.startsWith("Rss:")) return line.mid(4).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}

class WorkingSet : public ::testing::Test {
protected:
    void SetUp() override {
        page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        bytes.resize(kPages * page);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i / page + i) % 26);
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
        ASSERT_TRUE(file.flush());
    }
    void TearDown() override {
        for (void* m : maps) ::munmap(m, bytes.size());
    }

    // A private mapping of the file, every page touched.
    char* Map(int protection) {
        void* m = ::mmap(nullptr, bytes.size(), protection, MAP_PRIVATE, file.handle(), 0);
        if (m == MAP_FAILED) return nullptr;
        maps.push_back(m);
        auto* at = static_cast<char*>(m);
        volatile char sum = 0;
        for (std::size_t i = 0; i < bytes.size(); i += page) sum = static_cast<char>(sum + at[i]);
        return at;
    }

    std::size_t page = 0;
    std::vector<char> bytes;
    QTemporaryFile file;
    std::vector<void*> maps;
};

TEST_F(WorkingSet, ReadOnlyFilePagesGoAndComeBackIntact) {
    const char* code = Map(PROT_READ);
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(ResidentKb(code), static_cast<long long>(bytes.size() / 1024));
    EXPECT_GE(ReleaseIdlePages(), bytes.size() / 1024);
    EXPECT_EQ(ResidentKb(code), 0);
    EXPECT_EQ(std::memcmp(code, bytes.data(), bytes.size()), 0);
}

TEST_F(WorkingSet, PagesTheProcessWroteStay) {
    // Written and then made read-only, as relocated data is; and written and left writable.
    char* relocated = Map(PROT_READ | PROT_WRITE);
    char* data = Map(PROT_READ | PROT_WRITE);
    ASSERT_NE(relocated, nullptr);
    ASSERT_NE(data, nullptr);
    relocated[3 * page] = '#';
    data[5 * page] = '#';
    ASSERT_EQ(::mprotect(relocated, bytes.size(), PROT_READ), 0);
    const long long before = ResidentKb(relocated);
    ASSERT_GT(before, 0);

    ReleaseIdlePages();

    EXPECT_EQ(relocated[3 * page], '#');
    EXPECT_EQ(data[5 * page], '#');
    EXPECT_EQ(ResidentKb(relocated), before) << "a mapping with a page of its own is left whole";
    EXPECT_EQ(std::memcmp(relocated, bytes.data(), 3 * page), 0);
}

}  // namespace
}  // namespace zindle::platform::qt
